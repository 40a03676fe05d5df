// The page furniture on a recording target with a fixed-width measurer (1 mm per character, 4 mm a
// line): the two wrapping rules, the exam block, the footer, the diagnosis box with its signature
// pictures, and the dispatch by document name.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include "Viewer/database/clsDB.h"
#include "Viewer/printing/PageFurniture.h"
#include "Viewer/printing/clsPrnLists.h"
#include "Viewer/printing/mdlReport.h"
#include "Viewer/recording/clsMVSTrend.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/ErrorLog.h"
#include "tests/Viewer/printing/PrintWorld.h"
#include "tests/support/QStringPrint.h"
#include "tests/support/ScopedGlobal.h"

namespace printtest {
namespace {

const QString kGap(8, u' ');

class Furniture : public PrintWorld {
protected:
    Furniture() { Surface(rec); }
    prn::RecordingTarget rec = FixedWidthTarget();
};

TEST_F(Furniture, WrapTextKeepsFieldsWhole) {
    const QString a = "A : x" + kGap, b = "B : y" + kGap, wide = "Name : Anna Berg-Lindqvist" + kGap;
    const struct {
        QString text;
        float width, fRatio;
        QString want;
    } cases[] = {
        {a + b, 10, 1, "A : x\n" + b},                          // one field a line
        {a + b, 10, 2, a + b},                                  // measured at the zoom: the limit doubles
        {a + b, 100, 1, a + b},                                 // all on one line
        {wide + a, 20, 1, "Name : Anna Berg-Lindqvist\n" + a},  // a wide first field stands alone
        {a + wide + b, 20, 1, "A : x\nName : Anna Berg-Lindqvist\n" + b},
        {QStringLiteral("no separator at all"), 3, 1, QStringLiteral("no separator at all")},
    };
    for (const auto& c : cases) {
        gPrnRpt->fRatio = c.fRatio;
        EXPECT_EQ(mdlApp::WrapText(c.text, c.width, kGap), c.want) << c.text;
    }
}

TEST_F(Furniture, WrapWordsAtBlanksAndLongWordsHard) {
    const QString word60 = QString("abcdefghij").repeated(6);
    const QString longWord = "ab " + QString("klmnopqrstuvwxyzABCDEFGHI");  // 25 letters after the blank
    const struct {
        QString text;
        float width;
        QString want;
    } cases[] = {
        {word60, 10, QStringList(6, "abcdefghij").join('\n')},
        {longWord, 25, longWord.left(25) + '\n' + longWord.mid(25)},  // 23 characters after the blank: hard
        {longWord, 20, "ab\nklmnopqrstuvwxyzABCD\nEFGHI"},            // 18 after it: at the blank
        {"one two three", 6, "one\ntwo\nthree"},
        {"x", 0, "x"},
        {"", 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(mdlApp::WrapWords(c.text, c.width), c.want) << c.text;
}

TEST_F(Furniture, ExamBlockIsTheWrappedFields) {
    mdlApp::PrnMatInfo({10, 30, 25, 10}, exam);
    const QString wrapped = mdlApp::WrapText(exam.ShowMatInfo(), 25, kGap);
    ASSERT_TRUE(wrapped.contains('\n'));
    const QStringList lines = wrapped.split('\n');
    EXPECT_EQ(rec.Texts(), std::vector<QString>(lines.begin(), lines.end()));
    const auto texts = rec.Of("text");
    EXPECT_DOUBLE_EQ(texts[0].args[0], 10);
    EXPECT_NEAR(texts[0].args[1], 30, 1e-9);
    EXPECT_NEAR(texts[1].args[1], 34, 1e-9);
    EXPECT_FALSE(texts[0].font.bTransparent);
    EXPECT_DOUBLE_EQ(texts[0].font.fSize, 9);
}

TEST_F(Furniture, TitleIsTheOrganisationAndTheDocumentsTitle) {
    const struct {
        const char* organise;
        const char* shown;
    } cases[] = {{"St. Mary", "St. Mary - CTG report"}, {"", "CTG report"}};
    for (const auto& c : cases) {
        rec.Clear();
        exam.sOrganize = QString::fromUtf8(c.organise);
        mdlApp::PrnTitle(exam, QStringLiteral("CTG report"), 12);
        EXPECT_EQ(rec.Texts(), std::vector<QString>{QString::fromUtf8(c.shown)}) << c.organise;
    }
}

TEST_F(Furniture, FooterRuleAndTexts) {
    gPrnRpt->CurrentPage = 2;
    gPrnRpt->TotalPages = 5;
    const QString right = "Calvora V" + conVersion + kGap + gAppAttr->sDateFormatIndication + kGap + "2/5";
    for (const QString& foot : {QString(), QStringLiteral("St. Mary, Ward 3")}) {
        rec.Clear();
        gPrnAttr->sPageFoot = foot;
        mdlApp::PrnPageFoot(250);
        const auto lines = rec.Of("line");
        ASSERT_EQ(lines.size(), 1U);
        EXPECT_NEAR(lines[0].args[0], 10, 1e-9);
        EXPECT_NEAR(lines[0].args[2], 200, 1e-9);
        EXPECT_NEAR(lines[0].args[3], 250, 1e-9);
        const auto texts = rec.Of("text");
        ASSERT_EQ(texts.size(), foot.isEmpty() ? 1U : 2U);
        EXPECT_EQ(texts.back().sText, right);
        EXPECT_NEAR(texts.back().args[0] + right.size(), 200, 1e-9);  // right-aligned at the edge
        EXPECT_NEAR(texts.back().args[1], 250.5, 1e-5);
        EXPECT_DOUBLE_EQ(texts.back().font.fSize, 7);
        if (!foot.isEmpty()) {
            EXPECT_EQ(texts[0].sText, foot);
            EXPECT_NEAR(texts[0].args[0], 10, 1e-9);
        }
    }
}

// The diagnosis box over a real user list and archive folder, whose signature folder holds the
// pictures.
class Diagnoses : public Furniture {
protected:
    Diagnoses() {
        database = std::make_unique<clsDB>();
        gDB = database.get();
        users = std::make_unique<cltUser>();
        gUserList = users.get();
        exam.sDiagnose = QStringLiteral("Reactive trace, normal variability");
        exam.tDoctorSignature = vb::FromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 30)));
        exam.tTechSignature = exam.tDoctorSignature;
    }
    ~Diagnoses() override {
        gUserList = nullptr;
        users.reset();
        gDB = nullptr;
        database.reset();
    }
    QString Picture(const QString& sPath, bool bGood) const {
        if (bGood) {
            QImage img(60, 20, QImage::Format_RGB32);
            img.fill(Qt::white);
            EXPECT_TRUE(img.save(sPath, "BMP"));
        } else {
            QFile f(sPath);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("BM not a picture at all");
        }
        return sPath;
    }
    const PrnRect box{10, 100, 190, 20};
    std::unique_ptr<clsDB> database;
    std::unique_ptr<cltUser> users;
};

TEST_F(Diagnoses, CaptionsAlwaysNamesOnlyWhenGiven) {
    mdlApp::PrnDiagnoses(box, exam);
    EXPECT_EQ(rec.Texts(), (std::vector<QString>{LangStr(327), exam.sDiagnose, LangStr(249), LangStr(251)}));
    const auto t = rec.Of("text");
    EXPECT_NEAR(t[2].args[0] + LangStr(249).size() / 2.0, 150, 1e-9);  // doctor column on x + w - 50
    EXPECT_NEAR(t[3].args[0] + LangStr(251).size() / 2.0, 185, 1e-9);
}

TEST_F(Diagnoses, SignaturePictureOrWrappedName) {
    Picture(gDB->sSignatureFolder + "/Zoe.bmp", true);
    exam.sDoctor = QStringLiteral("Zoe");
    exam.sTechnologist = QStringLiteral("Bob");
    mdlApp::PrnDiagnoses(box, exam);
    const auto pics = rec.Of("picture");
    ASSERT_EQ(pics.size(), 1U);
    EXPECT_NEAR(pics[0].args[0], 135, 1e-9);
    EXPECT_NEAR(pics[0].args[1], 105, 1e-9);
    EXPECT_NEAR(pics[0].args[2], 30, 1e-9);
    EXPECT_NEAR(pics[0].args[3], 10, 1e-9);
    const std::vector<QString> texts = rec.Texts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), exam.ShowDoctorSignatureTime()), 2);
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Bob"), texts.end());
    EXPECT_EQ(std::find(texts.begin(), texts.end(), "Zoe"), texts.end());
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// Names without a signature picture keep to their 30 mm column between the caption and the
// signature time (here 105 to 115 mm, two lines of 4 mm), or the box's foot when no time is kept;
// a name that needs more lines ends in the cut mark. The fields hold 60 characters.
TEST_F(Diagnoses, LongNamesStayAboveTheSignatureTime) {
    const QString s44 = QStringLiteral("Anna-Katharina Berg-Lindqvist von Hohenfels"),
                  s60 = QStringLiteral("Maria Theresia Josephine Alexandra von Hohenberg-Lichtenau X");
    ASSERT_EQ(s44.size(), 43);
    ASSERT_EQ(s60.size(), 60);
    const struct {
        QString name;
        bool bTime;
        int nLines;
        bool bCut;
    } cases[] = {
        {QStringLiteral("Bob"), true, 1, false},
        {QStringLiteral("Anna Berg-Lindqvist"), true, 1, false},
        {s44, true, 2, false},
        {s60, true, 2, true},
        {s60, false, 3, false},  // no time: the column runs to the box's foot (three lines)
    };
    const float fColumns[] = {150, 185};  // doctor, technologist
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString() + (c.bTime ? " with time" : " without time"));
        exam.sDoctor = exam.sTechnologist = c.name;
        exam.tDoctorSignature = exam.tTechSignature =
            c.bTime ? vb::FromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(9, 30))) : vb::kNullDate;
        rec.Clear();
        mdlApp::PrnDiagnoses(box, exam);
        for (const float cx : fColumns) {
            QString sPrinted;
            int nLines = 0;
            bool bCut = false;
            for (const auto& p : rec.Of("text")) {
                if (p.sText.isEmpty() || std::abs(p.args[0] + p.sText.size() / 2.0 - cx) > 0.51 ||
                    p.args[1] <= box.top)
                    continue;
                if (c.bTime && p.sText == exam.ShowDoctorSignatureTime()) {
                    EXPECT_NEAR(p.args[1], box.top + box.height - 5, 1e-6);
                    continue;
                }
                ++nLines;
                EXPECT_LE(p.args[1] + 4, box.top + box.height - (c.bTime ? 5 : 0) + 1e-6)
                    << p.sText.toStdString();
                EXPECT_LE(p.sText.size(), 30) << p.sText.toStdString();
                bCut = p.sText.endsWith(mdlApp::kCutMark);
                sPrinted += p.sText;
            }
            EXPECT_EQ(nLines, c.nLines) << cx;
            EXPECT_EQ(bCut, c.bCut) << cx;
            if (bCut) sPrinted.chop(mdlApp::kCutMark.size());
            EXPECT_TRUE(QString(c.name).remove(u' ').startsWith(sPrinted.remove(u' '))) << cx;
        }
    }
}

// A diagnosis whose lines fill the box to its foot exactly prints whole, without the mark; one line
// more and the last line that fits is marked. 120 mm a line, 4 mm a line, the box 17 mm: three lines.
TEST_F(Diagnoses, ADiagnosisThatFillsItsBoxExactlyPrintsWhole) {
    const PrnRect exact{10, 100, 190, 17};
    const QString line = QString(119, u'x') + u' ';
    for (const int nLines : {3, 4}) {
        SCOPED_TRACE(nLines);
        exam.sDiagnose = line.repeated(nLines).trimmed();
        rec.Clear();
        mdlApp::PrnDiagnoses(exact, exam);
        QStringList printed;
        for (const auto& p : rec.Of("text"))
            if (p.args[0] == exact.left && p.args[1] > exact.top) printed << p.sText;
        ASSERT_EQ(printed.size(), 3);
        EXPECT_EQ(printed.last().endsWith(mdlApp::kCutMark), nLines > 3);
        if (nLines == 3) EXPECT_EQ(printed.join(u' '), exam.sDiagnose);
    }
}

// A name from a trace head or a database row that would lead out of the signature folder prints as
// the name, even where a picture of that path exists.
TEST_F(Diagnoses, NameLeadingOutOfTheFolderPrintsTheName) {
    Picture(gDB->sDBPath + "/evil.bmp", true);
    Picture(gDB->sSignatureFolder + "/x.bmp", true);
    for (const QString& name :
         {QStringLiteral("../evil"), QStringLiteral("Signature/x"), QStringLiteral("..")}) {
        rec.Clear();
        exam.sDoctor = name;
        mdlApp::PrnDiagnoses(box, exam);
        EXPECT_TRUE(rec.Of("picture").empty()) << name;
        const std::vector<QString> texts = rec.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    }
}

// A link in the signature folder is no signature: another doctor's picture (or one outside the
// folder) behind a user's name prints that user's name, never the picture.
TEST_F(Diagnoses, ALinkAtASignatureNamePrintsTheName) {
    Picture(gDB->sSignatureFolder + "/Zoe.bmp", true);
    Picture(gDB->sDBPath + "/outside.bmp", true);
    ASSERT_TRUE(QFile::link(gDB->sSignatureFolder + "/Zoe.bmp", gDB->sSignatureFolder + "/Eve.bmp"));
    ASSERT_TRUE(QFile::link(gDB->sDBPath + "/outside.bmp", gDB->sSignatureFolder + "/Max.bmp"));
    for (const QString& name : {QStringLiteral("Eve"), QStringLiteral("Max")}) {
        rec.Clear();
        exam.sDoctor = name;
        mdlApp::PrnDiagnoses(box, exam);
        EXPECT_TRUE(rec.Of("picture").empty()) << name;
        const std::vector<QString> texts = rec.Texts();
        EXPECT_NE(std::find(texts.begin(), texts.end(), name), texts.end()) << name;
    }
    EXPECT_TRUE(env.msgBox.shown.empty());
}

// A signature file that is no picture is told once with its path, logged, and ends the box there;
// the page goes on with its footer.
TEST_F(Diagnoses, UnreadableSignatureStopsTheBox) {
    const QString bad = Picture(gDB->sSignatureFolder + "/Bad.bmp", false);
    exam.sDoctor = QStringLiteral("Bad");
    exam.sTechnologist = QStringLiteral("Bob");
    mdlApp::PrnDiagnoses(box, exam);
    mdlApp::PrnPageFoot(280);
    ASSERT_EQ(env.msgBox.shown.size(), 1U);
    EXPECT_EQ(env.msgBox.shown[0].sPrompt, bad + "\n" + LangStr(609));
    EXPECT_EQ(env.msgBox.shown[0].nStyle, 16);
    EXPECT_TRUE(env.msgBox.shown[0].sTitle.isEmpty());
    QFile log(mdlFunLib::ErrorLogFile());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("mdlApp.PrnDiagnoses"));
    const std::vector<QString> texts = rec.Texts();
    EXPECT_EQ(std::find(texts.begin(), texts.end(), LangStr(251)), texts.end());
    EXPECT_TRUE(rec.Of("picture").empty());
    EXPECT_EQ(rec.Of("line").size(), 1U);  // the footer's rule
}

// The dispatch compares the document's name exactly; an unknown one only sets up the paper.
TEST_F(Furniture, DispatchByExactName) {
    clsMVSTrend trend(10);
    trend.AddData(vb::FromQDateTime(QDateTime(QDate(2026, 3, 14), QTime(9, 0))), 80, 98, 120, 80, 93, 16, 130,
                  255);
    clsPrnMVSList doc;
    doc.SetMVSList(trend, exam);
    const testsupport::ScopedGlobal mvsList(gPrnMVSList, &doc);
    const testsupport::ScopedGlobal keepKind(gRptKind);
    for (const QString& kind :
         {QStringLiteral("rpt0"), QString(), QStringLiteral("mvslist"), QStringLiteral("Rpt0")}) {
        gRptKind = kind;
        gPrnRpt->TotalPages = 0;
        gPrnRpt->nDirection = 2;
        QStringList pages;
        mdlReport::Report_InitPageList(pages);
        mdlReport::Report_InitPaper("1");
        mdlReport::Report_PrintMain("1");
        EXPECT_TRUE(pages.isEmpty()) << kind;
        EXPECT_EQ(gPrnRpt->TotalPages, 0) << kind;
        EXPECT_EQ(gPrnRpt->nPrintWidth, 277) << kind;  // the paper was set up as it stood
        EXPECT_TRUE(rec.prims.empty()) << kind;
    }
    gRptKind = QStringLiteral("MVSList");
    QStringList pages;
    mdlReport::Report_InitPageList(pages);
    EXPECT_EQ(pages, QStringList{"1"});
    EXPECT_EQ(gPrnRpt->nPrintWidth, 190);
    gPrnRpt->CurrentPage = 1;
    mdlReport::Report_PrintMain("1");
    EXPECT_FALSE(rec.prims.empty());
}

}  // namespace
}  // namespace printtest
