/*
 * Keeps a scroll bar, a kept chart image and the bound recording in step. SetGUICtrl has to come
 * first, then SetDevice, because binding already opens a painter on the picture. After that
 * TaskRun does the periodic work: it compares the device with remembered counts and flags, and a
 * change raises bDrawAllCTG, which a later tick turns into one full draw. Note commands work in
 * two stages: an enabling call or a double click remembers a dot or a mark, and the command then
 * checks permission, takes the bed lock and tests the remembered position again before it writes.
 */
#include "Viewer/panes/clsCTGPic.h"

#include <QPainter>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

#include "Viewer/bed/BedLock.h"
#include "Viewer/bed/clsDevice.h"
#include "Viewer/bed/forms/frmEventEdit.h"
#include "Viewer/panes/ChartPaint.h"
#include "Viewer/panes/PaneWidgets.h"
#include "Viewer/setup/cltUser.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Text.h"
#include "common/funlib/Tick.h"
#include "common/funlib/Values.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"

namespace {

// The longest note text the dialog takes.
constexpr int32_t kNoteMaxLen = 30;
// The size of the selection marks.
constexpr int32_t kMarkSize = 16;

}  // namespace

clsCTGPic::clsCTGPic() {
    // One tick value starts all three clocks, so the 200, 500 and 1000 ms intervals in TaskRun are
    // first counted from construction.
    const int32_t now = mdlFunLib::TickCount();
    m_nAutoPlayTime = m_nDrawAllTime = m_nRecordDrawTime = now;
}

clsCTGPic::~clsCTGPic() = default;

// picAutoPlay and owner may be null, as their uses are tested; the scroll bar is used here at once
// and must exist.
void clsCTGPic::SetGUICtrl(PanePicture* picCTG, QScrollBar* hsbCTG, QWidget* picAutoPlay, QWidget* picCTGBack,
                           CTGPaneHost* owner) {
    m_picCTG = picCTG;
    m_hsbCTG = hsbCTG;
    m_picAutoPlay = picAutoPlay;
    m_picCTGBack = picCTGBack;
    m_owner = owner;
    m_hsbCTG->setSingleStep(1);
    m_hsbCTG->setPageStep(10);
    m_hsbCTG->setRange(0, 0);
}

void clsCTGPic::SetDevice(clsDevice* NewDevice) {
    m_device = NewDevice;
    DrawCTG.SetCTG(m_device->CTG, m_device->EventList, m_device->ExamInfo);
    QPainter p(&m_picCTG->Image());
    DrawCTG.DrawCTGInit(ChartPicture(p), 0);
    // Taking over both counts here makes TaskRun react only to changes that come after the
    // binding.
    m_nLastCount = m_device->CTG.Count();
    m_nLastEventCount = m_device->EventList.Count();
}

int32_t clsCTGPic::Count() const {
    return m_device ? m_device->CTG.Count() : 0;
}

int32_t clsCTGPic::ShowPtr() const {
    return m_hsbCTG->value() * kScrollUnit;
}

// A dot is rounded down to its scroll step: 127 gives value 12, and ShowPtr then reports 120.
// Negative dots go to the start.
void clsCTGPic::SetShowPtr(int32_t nDot) {
    m_hsbCTG->setValue(std::min(m_hsbCTG->maximum(), std::max(nDot, 0) / kScrollUnit));
}

// Relies on the pixels per dot of the last DrawCTGInit, so the geometry must be computed before
// anyone asks for a width.
int32_t clsCTGPic::WidthInDots() const {
    return DrawCTG.PixelToDot(vb::CLng(static_cast<double>(m_picCTG->Image().width())));
}

int32_t clsCTGPic::ShowLen() const {
    return std::min(WidthInDots(), Count());
}

void clsCTGPic::Draw(bool bDrawAll) {
    DrawCTG.nShowPtr = ShowPtr();
    {
        // The inner block ends this painter before DrawSelection opens its own: Qt allows one
        // active painter per image.
        QPainter p(&m_picCTG->Image());
        DrawCTG.DrawCTG(ChartPicture(p), bDrawAll);
    }
    if (bDrawAll) DrawSelection(DrawCTG.nShowPtr);
    m_picCTG->update();
}

void clsCTGPic::DrawSelection(int32_t S) {
    QPainter p(&m_picCTG->Image());
    int32_t xs = 0, xe = 0;
    // -1 means that this end is not set. Each end gets its own mark, but the frame needs both and
    // is removed when one is missing.
    if (nSelectStart != -1) {
        xs = DrawCTG.DotToPixel(nSelectStart - S);
        p.drawImage(QRect(xs, 0, kMarkSize, kMarkSize), chart::PaneImage(QStringLiteral("303")));
    }
    if (nSelectEnd != -1) {
        xe = DrawCTG.DotToPixel(nSelectEnd - S);
        p.drawImage(QRect(xe, 0, kMarkSize, kMarkSize), chart::PaneImage(QStringLiteral("304")));
    }
    // The frame lies over the kept image, on the screen only, until the next full draw.
    if (nSelectStart != -1 && nSelectEnd != -1)
        m_picCTG->SetFrame(std::make_pair(xs, xe));
    else
        m_picCTG->SetFrame(std::nullopt);
}

void clsCTGPic::Resize(int32_t nCTGFixTimeLen) {
    const int32_t barHeight = m_hsbCTG->sizeHint().height();
    const int32_t w = m_picCTGBack->width();
    const int32_t chartHeight = std::max(0, m_picCTGBack->height() - barHeight);
    m_picCTG->setGeometry(0, 0, w, chartHeight);
    const int32_t stripWidth = m_picAutoPlay ? m_picAutoPlay->width() : 0;
    m_hsbCTG->setGeometry(0, chartHeight, std::max(32, w - stripWidth), barHeight);
    if (m_picAutoPlay) m_picAutoPlay->move(w - stripWidth, chartHeight);
    {
        QPainter p(&m_picCTG->Image());
        DrawCTG.DrawCTGInit(ChartPicture(p), nCTGFixTimeLen);
    }
    // Has to follow DrawCTGInit, because the scroll range is computed from the new pixels per dot.
    AdjustScroll();
}

// While recording, the distance D to the end is kept, so a view at the end follows new dots and a
// view scrolled back keeps its distance. With maximum 45 and value 40, a new maximum of 46 gives
// 41. Otherwise the relative position F is kept, and a bar that had no range goes to the end.
void clsCTGPic::AdjustScroll() {
    const int32_t N = Count();
    m_nLastCount = N;
    m_nLastEventCount = m_device ? m_device->EventList.Count() : 0;
    const int32_t oldMax = m_hsbCTG->maximum();
    const int32_t oldValue = m_hsbCTG->value();
    const int32_t D = oldMax - oldValue;
    const double F = oldMax != 0 ? static_cast<double>(oldValue) / oldMax : 1.0;
    int32_t V = WidthInDots();
    // Leaves 50 dots free at the right for new trace. With a width of 600 and 1000 dots the
    // maximum is 45 instead of 40, so the last view starts at dot 450 and the trace ends 50 dots
    // before the edge.
    if (m_bRecord) V -= 5 * kScrollUnit;
    const int32_t newMax = V < N ? std::min((N - V) / kScrollUnit, kMaxScrollValue) : 0;
    int32_t newValue = m_bRecord ? newMax - D : vb::CLng(newMax * F);
    newValue = mdlFunLib::LimitVar(newValue, 0, newMax);
    // The maximum goes first, since the bar would cut a larger new value to the old range. The old
    // value was read above because lowering the maximum can change it.
    m_hsbCTG->setMaximum(newMax);
    m_hsbCTG->setValue(newValue);
    bDrawAllCTG = true;
}

int32_t clsCTGPic::GetMarkUnderCursor() const {
    const QPoint at = m_picCTG->LastMousePos();
    return DrawCTG.Mark_GetIndex(at.x(), at.y());
}

bool clsCTGPic::ReadMark(int32_t nIndex, Mark& m) const {
    if (!m_device) return false;
    return m_device->EventList.GetData(nIndex, m.nID, m.tTime, m.nDotPtr, m.sText) == 1;
}

// Comparing ID, time, dot and text catches an edited event as well as another event that has moved
// to this index.
bool clsCTGPic::MarkStillThere() const {
    Mark now;
    return m_nMarkIndex >= 0 && ReadMark(m_nMarkIndex, now) && now == m_mark;
}

bool clsCTGPic::Event_AddEnabled(double x, double y) {
    // The dot is remembered even when the answer is false; Event_Add later inserts at this dot.
    m_nClickedDot = DrawCTG.GetDotPtr(vb::CLng(x), vb::CLng(y));
    if (m_nClickedDot >= Count()) return false;
    return DrawCTG.Mark_Enable(vb::CLng(x), vb::CLng(y));
}

bool clsCTGPic::Event_EditEnabled(double x, double y) {
    m_nMarkIndex = DrawCTG.Mark_GetIndex(vb::CLng(x), vb::CLng(y));
    // The contents are remembered along with the index, because an index alone cannot show that
    // the list has changed. A failed read counts as no mark.
    if (m_nMarkIndex >= 0 && !ReadMark(m_nMarkIndex, m_mark)) m_nMarkIndex = -1;
    return m_nMarkIndex >= 0;
}

bool clsCTGPic::Event_DblClick(bool bWritable) {
    m_nMarkIndex = GetMarkUnderCursor();
    if (m_nMarkIndex < 0 || !ReadMark(m_nMarkIndex, m_mark)) {
        m_nMarkIndex = -1;
        return false;
    }
    // The result says only that a mark was found. It stays true when Event_Edit gives up for lack
    // of permission or lock.
    Event_Edit(bWritable);
    return true;
}

bool clsCTGPic::MayChange() const {
    return m_device && gUserList && gUserList->Over(1) && m_device->Writable();
}

int64_t clsCTGPic::LockingWindow() const {
    return m_owner ? m_owner->WindowHandle() : 0;
}

void clsCTGPic::AfterChange() {
    // The callers have passed MayChange, so m_device is not null here.
    if (m_owner) m_owner->EventList_AdjustScroll();
    (void)m_device->SaveTRC();
}

void clsCTGPic::Event_Add() {
    if (!MayChange()) return;
    if (m_device->EventList.Count() >= conMaxEventCount) {
        (void)mdlFunLib::MyMsgBox(LangStr(132), msgbox::kCritical, QString());
        return;
    }
    // The lock object lives until the method returns, so the bed stays locked while the dialog is
    // open and during the save.
    const bed::BedLock lock(*m_device, LockingWindow());
    if (!lock) return;
    frmEventEdit& dlg = frmEventEdit::Form();
    dlg.InputString(LangStr(130), LangStr(131), LangStr(129), QString(), kNoteMaxLen, true);
    // The recording may have been cleared behind the dialog: a note needs its dot.
    if (dlg.bOK && m_nClickedDot < Count()) {
        // The text is padded with spaces or cut to exactly kTextLen characters.
        if (m_device->EventList.InsertEvent(
                clsEventList::kMarkText, mdlFunLib::Now(), m_nClickedDot,
                dlg.vInput.toString().leftJustified(EventRecord::kTextLen, u' ', true)))
            AfterChange();
    }
    bDrawAllCTG = true;
}

void clsCTGPic::Event_Del() {
    // m_nMarkIndex comes from the last Event_EditEnabled or double click; without a mark there is
    // nothing to delete.
    if (!MayChange() || m_nMarkIndex < 0) return;
    const bed::BedLock lock(*m_device, LockingWindow());
    if (!lock) return;
    // The note is deleted only when it is still the one that was pointed at.
    if (MarkStillThere() &&
        mdlFunLib::MyMsgBox(LangStr(273), msgbox::kYesNoQuestion, QString()) == msgbox::kYes &&
        MarkStillThere()) {
        m_device->EventList.DelEvent(m_nMarkIndex);
        // Forgetting the index keeps a repeated call from deleting the event that moved into its
        // place.
        m_nMarkIndex = -1;
        AfterChange();
    }
    bDrawAllCTG = true;
}

void clsCTGPic::Event_Edit(bool bWritable) {
    if (!MayChange() || m_nMarkIndex < 0) return;
    const bed::BedLock lock(*m_device, LockingWindow());
    if (!lock) return;
    if (MarkStillThere()) {
        frmEventEdit& dlg = frmEventEdit::Form();
        dlg.InputString(LangStr(130), LangStr(131), LangStr(129), mdlFunLib::TrimEx(m_mark.sText),
                        kNoteMaxLen, bWritable);
        // ID, time and dot are written back as they were; only the text changes.
        if (dlg.bOK && MarkStillThere()) {
            const QString sText = dlg.vInput.toString().leftJustified(EventRecord::kTextLen, u' ', true);
            m_device->EventList.SetEvent(m_nMarkIndex, m_mark.nID, m_mark.tTime, m_mark.nDotPtr, sText);
            // Keeps the remembered mark in line with the list, so that another edit can pass
            // MarkStillThere without a new click.
            m_mark.sText = sText;
            AfterChange();
        }
    }
    bDrawAllCTG = true;
}

void clsCTGPic::TaskRun(int32_t nNow) {
    if (!m_picCTG || !m_device || !m_picCTG->isVisible()) return;
    if (m_nAutoPlay != 0) {
        // Auto play moves 5 scroll steps, or 50 dots, times m_nAutoPlay every 200 ms, and a
        // negative value runs backwards. The early returns suspend the recording and selection
        // checks below while it runs.
        if (mdlFunLib::TickDiff(nNow, m_nAutoPlayTime) < 200) return;
        m_nAutoPlayTime = nNow;
        const int32_t v = m_hsbCTG->value() + 5 * m_nAutoPlay;
        m_hsbCTG->setValue(mdlFunLib::LimitVar(v, 0, m_hsbCTG->maximum()));
        // Tests the unlimited value: from 40 with maximum 42, v is 45, so the bar stops at 42 and
        // play ends. Landing exactly on 42 ends it one step later.
        if (v > m_hsbCTG->maximum() || v < 0) m_nAutoPlay = 0;
        Draw(true);
        return;
    }
    const int32_t N = Count();
    // Drops the selection when its end lies in the last minute or beyond the recording, as after
    // clearing. With only a start set, nSelectEnd is -1 and the test holds only for recordings
    // shorter than a minute.
    if ((nSelectStart != -1 || nSelectEnd != -1) && nSelectEnd >= N - conCTGDotPerMinute) {
        nSelectStart = nSelectEnd = -1;
        bDrawAllCTG = true;
    }
    if (m_device->bRecord != m_bRecord) {
        m_bRecord = m_device->bRecord;
        AdjustScroll();
    }
    // A shift below one scroll step cannot move the bar. The absolute difference also catches a
    // recording that became shorter.
    if (std::abs(N - m_nLastCount) >= kScrollUnit) {
        m_nLastCount = N;
        AdjustScroll();
    }
    if (m_device->EventList.Count() != m_nLastEventCount) {
        m_nLastEventCount = m_device->EventList.Count();
        bDrawAllCTG = true;
    }
    // Collects all requests since the last check into one full draw, at most every 500 ms. The
    // flag is cleared before drawing.
    if (mdlFunLib::TickDiff(nNow, m_nDrawAllTime) >= 500) {
        m_nDrawAllTime = nNow;
        if (bDrawAllCTG) {
            bDrawAllCTG = false;
            Draw(true);
        }
    }
    if (mdlFunLib::TickDiff(nNow, m_nRecordDrawTime) >= 1000) {
        m_nRecordDrawTime = nNow;
        if (m_bRecord) Draw(false);
    }
}
