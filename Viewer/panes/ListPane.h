#pragma once
// The scrolling list panes of a bed view (vital-sign trend, NIBP readings, events, alarm log): a
// read-only table drawn by hand over one store of the bed, a 16-pixel header row and 16-pixel
// rows, a vertical scroll bar whose value is the first entry shown. The list follows its store's
// count on every tick and repaints at most every 500 ms, only when flagged.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "common/vb/Date.h"

class QScrollBar;
class QWidget;
class PanePicture;
class clsDevice;

class ListPane {
public:
    static constexpr int32_t kRowHeight = 16;

    // Creates the list picture and the scroll bar inside the back picture.
    explicit ListPane(QWidget* back);
    virtual ~ListPane() = default;
    ListPane(const ListPane&) = delete;
    ListPane& operator=(const ListPane&) = delete;

    void SetDevice(const clsDevice* device) { Device = device; }
    // The view's load: an empty scroll range, the repaint clock at nNow, the flag cleared.
    void Init(int32_t nNow);
    // The back picture was resized: the list fills it beside the scroll bar.
    void Resize();
    // The scroll range after the count or the size changed; keeps the distance from the end.
    void AdjustScroll();
    // Every tick of the view.
    void TaskRun(int32_t nTick);
    // The scroll bar's value was changed by the user.
    void ScrollChanged() { bRepaint = true; }

    // Rows that fit under the header.
    [[nodiscard]] int32_t VisibleRows() const;
    [[nodiscard]] int32_t Value() const;
    [[nodiscard]] int32_t Max() const;
    void SetValue(int32_t n);

    struct Column {
        int32_t nLeft = 0, nWidth = 0;
        bool bCentred = false;  // the row text centred on the column, else left at nLeft + 8
    };
    [[nodiscard]] virtual int32_t StoreCount() const = 0;
    [[nodiscard]] virtual std::vector<Column> Columns(int32_t nWidth) const = 0;
    [[nodiscard]] virtual QStringList Headers() const = 0;
    // The texts of the row showing entry nFirst + i (nFirst = the scroll value).
    [[nodiscard]] virtual QStringList RowTexts(int32_t nFirst, int32_t i) const = 0;

    QWidget* picBack;
    PanePicture* picList;
    QScrollBar* vsb;
    const clsDevice* Device = nullptr;
    int32_t nLastCount = 0;
    int32_t nClock = 0;
    bool bRepaint = false;
    int32_t nDrawCount = 0;  // repaints done, for the tests of the pacing

    // Paints the whole list on its picture.
    void Draw();

protected:
    // Equal columns of w = the larger of 96 and width / n, all centred.
    [[nodiscard]] static std::vector<Column> EqualColumns(int32_t nWidth, int32_t n);
    // A date and time for a left-aligned column of that width: the platform's general form when it
    // fits in the list's font, else the time alone, which a clinician reads first; never a time
    // cut at the column's edge.
    [[nodiscard]] QString FittedDateTime(vb::Date t, int32_t nColumnWidth) const;
};

// The maternal vital-sign trend.
class MVSListPane final : public ListPane {
public:
    using ListPane::ListPane;
    [[nodiscard]] int32_t StoreCount() const override;
    [[nodiscard]] std::vector<Column> Columns(int32_t nWidth) const override {
        return EqualColumns(nWidth, 6);
    }
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList RowTexts(int32_t nFirst, int32_t i) const override;
};

// The NIBP readings.
class NIBPListPane final : public ListPane {
public:
    using ListPane::ListPane;
    [[nodiscard]] int32_t StoreCount() const override;
    [[nodiscard]] std::vector<Column> Columns(int32_t nWidth) const override {
        return EqualColumns(nWidth, 4);
    }
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList RowTexts(int32_t nFirst, int32_t i) const override;
};

// The event marks of the recording.
class EventListPane final : public ListPane {
public:
    using ListPane::ListPane;
    [[nodiscard]] int32_t StoreCount() const override;
    [[nodiscard]] std::vector<Column> Columns(int32_t nWidth) const override;
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList RowTexts(int32_t nFirst, int32_t i) const override;
    // The entry under y of the list picture (its own coordinates); -1 for the header or below
    // the last entry.
    [[nodiscard]] int32_t EntryAt(int32_t y) const;
    // The text column of an event: its own text (trimmed) for the monitor's marks and the record
    // start, text 134 for gaps, notes and vital-sign codes; with debug on always its own text with
    // "(id,dot)".
    [[nodiscard]] static QString EventText(int32_t nID, const QString& sText, int32_t nDotPtr, bool bDebug);
};

// The alarm log.
class AlarmListPane final : public ListPane {
public:
    using ListPane::ListPane;
    [[nodiscard]] int32_t StoreCount() const override;
    [[nodiscard]] std::vector<Column> Columns(int32_t nWidth) const override;
    [[nodiscard]] QStringList Headers() const override;
    [[nodiscard]] QStringList RowTexts(int32_t nFirst, int32_t i) const override;
};
