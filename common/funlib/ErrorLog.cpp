/*
 * Appends error blocks to the monthly log and decides whether a message box opens at once, waits,
 * or gives way to a log entry and a default answer. LogError in modes 1 and 2 and MyMsgBox go
 * through AskBox, which consults a step counter and a flag shared by the whole program; mode 3 and
 * FatalError skip it. Boxes kept by AskBox leave the list when the outermost BoxesAfterStep is
 * destroyed, or earlier through ShowKeptNow. Counter, flag and list have no lock, so calls that
 * may ask for a box belong on one thread.
 */
#include "common/funlib/ErrorLog.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "common/funlib/Tick.h"
#include "common/funlib/WholeFile.h"
#include "common/platform/Paths.h"
#include "common/platform/Ports.h"
#include "common/vb/CodePage.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace mdlFunLib {

namespace {

const QString kCrLf = QStringLiteral("\r\n");

struct PendingBox {
    QString sPrompt;
    int nStyle;
    QString sTitle;
    bool bLogged = false;  // its text is in the error log already
};

// The steps holding a BoxesAfterStep now, and the boxes they asked for (one thread: the GUI's).
int g_nBoxSteps = 0;
bool g_bNobodyToAnswer = false;
// A static inside the function is built on first use, so the list is ready even for a call made
// during static initialisation.
std::vector<PendingBox>& PendingBoxes() {
    static std::vector<PendingBox> boxes;
    return boxes;
}

// Without a port the answer follows from the low four bits, which hold the buttons without the
// icon: kYesNoQuestion is 36, 36 & 0xF is 4, so No; kCritical is 16, which leaves 0, so OK.
int ShowBox(const QString& sPrompt, int nStyle, const QString& sTitle) {
    if (platform::MsgBoxPort* box = platform::GetMsgBoxPort()) return box->MsgBoxEx(sPrompt, nStyle, sTitle);
    std::fprintf(stderr, "%s: %s\n", qPrintable(sTitle), qPrintable(sPrompt));
    return (nStyle & 0xF) == msgbox::kYesNo ? msgbox::kNo : msgbox::kOK;
}

// MyMsgBox, told whether the text is in the error log already.
int AskBox(const QString& sPrompt, int nStyle, const QString& sTitle, bool bLogged) {
    // Tested before Held(), so nothing more is kept once nobody can answer. The LogError calls in
    // this function use mode 0, which returns before any box and so cannot come back here.
    if (g_bNobodyToAnswer) {
        if (!bLogged)
            LogError(QStringLiteral("mdlFunLib.MyMsgBox"), sPrompt, 0,
                     {0, QStringLiteral("not shown: the program ends on the system's request")});
        return (nStyle & 0xF) == msgbox::kYesNo ? msgbox::kNo : msgbox::kOK;
    }
    if (!BoxesAfterStep::Held()) return ShowBox(sPrompt, nStyle, sTitle);
    if ((nStyle & 0xF) == msgbox::kYesNo) {
        LogError(QStringLiteral("mdlFunLib.MyMsgBox"), sPrompt, 0,
                 {0, QStringLiteral("a question inside the per-second work was answered No")});
        return msgbox::kNo;
    }
    PendingBoxes().push_back({sPrompt, nStyle, sTitle, bLogged});
    return msgbox::kOK;
}

}  // namespace

BoxesAfterStep::BoxesAfterStep() {
    ++g_nBoxSteps;
}

BoxesAfterStep::~BoxesAfterStep() {
    // With two nested steps the inner one takes the count from 2 to 1 and leaves the list alone;
    // the outer one reaches 0 and empties it.
    if (--g_nBoxSteps > 0) return;
    std::vector<PendingBox> boxes;
    // Swapped out first: a box asked for while these are being shown lands in the emptied list and
    // cannot disturb the loop.
    boxes.swap(PendingBoxes());
    for (PendingBox& b : boxes) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr) {
            (void)ShowBox(b.sPrompt, b.nStyle, b.sTitle);
            continue;
        }
        // Going through MyMsgBox judges the state again when the queued call runs: a box is kept
        // once more if another step is held by then.
        QMetaObject::invokeMethod(
            app, [b = std::move(b)] { (void)MyMsgBox(b.sPrompt, b.nStyle, b.sTitle); }, Qt::QueuedConnection);
    }
}

bool BoxesAfterStep::Held() {
    return g_nBoxSteps > 0;
}

// Calls ShowBox directly, so it works even inside a held step, where MyMsgBox would only put the
// boxes back on the list.
void BoxesAfterStep::ShowKeptNow() {
    std::vector<PendingBox> boxes;
    boxes.swap(PendingBoxes());
    for (const PendingBox& b : boxes) {
        // Read anew for each box, because the flag may change while an earlier box is open; the
        // remaining texts then go to the log.
        if (!g_bNobodyToAnswer)
            (void)ShowBox(b.sPrompt, b.nStyle, b.sTitle);
        else if (!b.bLogged)
            LogError(QStringLiteral("mdlFunLib.MyMsgBox"), b.sPrompt, 0,
                     {0, QStringLiteral("not shown: the program ended on the system's request")});
    }
}

void BoxesAfterStep::NobodyToAnswer(bool bNobody) {
    g_bNobodyToAnswer = bNobody;
}

bool BoxesAfterStep::NobodyAnswers() {
    return g_bNobodyToAnswer;
}

QString ErrorBlock(const QString& sSource, const QString& sText, const ErrInfo& err) {
    QString b;
    b += QStringLiteral("Time : ") + vb::GeneralDate(Now()) + kCrLf;
    b += QStringLiteral("Source : ") + sSource + kCrLf;
    b += QStringLiteral("Number : %1(0x%2)").arg(err.nNumber).arg(vb::Hex(err.nNumber)) + kCrLf;
    b += QStringLiteral("Description : ") + err.sDescription + kCrLf;
    if (!sText.isEmpty()) b += kCrLf + sText + kCrLf;
    return b;
}

// The name is worked out on every call, so a program left running moves to a new file when the
// month changes.
QString ErrorLogFile() {
    return platform::JoinPath(
        platform::ProgramFolder(),
        QStringLiteral("err") + vb::FormatDate(Now(), QStringLiteral("-yyyymm")) + QStringLiteral(".log"));
}

void LogError(const QString& sSource, const QString& sText, int nMode, const ErrInfo& err) {
    const QString block = ErrorBlock(sSource, sText, err);
    {
        // One open, append and close per entry: the gateway appends to the same file. The program
        // folder may be written by others: never through a link.
        (void)AppendToLog(ErrorLogFile(), vb::ToAnsiReadable(block + kCrLf));
    }
    if (nMode < 1 || nMode > 3) return;
    // The program ends after a mode 3 box: that one is shown at once wherever it is asked for.
    if (nMode == 3)
        (void)ShowBox(block, msgbox::kCritical, platform::ExeName());
    else
        (void)AskBox(block, msgbox::kCritical, platform::ExeName(), true);
    if (nMode == 3) {
        // Over() may return, and then LogError returns too: code after a mode 3 call must be able
        // to run.
        if (platform::AppPort* app = platform::GetAppPort()) {
            app->Over();
        } else {
            std::exit(1);
        }
    }
}

void FatalError(const QString& sSource, const QString& sText, const ErrInfo& err) {
    QString b;
    b += QStringLiteral("Time : ") + vb::GeneralDate(Now()) + kCrLf;
    b += QStringLiteral("Source : ") + sSource + kCrLf;
    b += QStringLiteral("Number : 0x") + vb::Hex(err.nNumber) + kCrLf;
    b += QStringLiteral("Description : ") + err.sDescription + kCrLf;
    if (!sText.isEmpty()) b += kCrLf + sText;
    // Not the program's own box: its captions come from the language table, which is what failed.
    if (platform::MsgBoxPort* box = platform::GetMsgBoxPort()) {
        box->StandardBox(b, platform::ExeName());
    } else {
        std::fprintf(stderr, "%s: %s\n", qPrintable(platform::ExeName()), qPrintable(b));
    }
    // exit does not unwind the stack, so a BoxesAfterStep held by a caller is not destroyed and
    // its kept boxes are not shown.
    std::exit(1);
}

int MyMsgBox(const QString& sPrompt, int nStyle, const QString& sTitle) {
    return AskBox(sPrompt, nStyle, sTitle, false);
}

}  // namespace mdlFunLib
