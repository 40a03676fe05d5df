#pragma once
// What the database fills: an exam or user list (rows of text cells) and a combo box (texts with a
// number each). The windows implement these over their list views and combo boxes; the core keeps
// plain in-memory forms for the probe and the tests.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <utility>
#include <vector>

namespace db {

class ListSink {
public:
    virtual ~ListSink() = default;
    [[nodiscard]] virtual int Count() const = 0;
    // Adds a row of cells (the item text first) at the end, or at the top when bAppend is false.
    virtual void AddRow(const QStringList& cells, bool bAppend) = 0;
};

class ComboSink {
public:
    virtual ~ComboSink() = default;
    [[nodiscard]] virtual bool Contains(const QString& sText) const = 0;
    virtual void AddItem(const QString& sText, int32_t nData) = 0;
};

class ListRows final : public ListSink {
public:
    [[nodiscard]] int Count() const override { return static_cast<int>(rows.size()); }
    void AddRow(const QStringList& cells, bool bAppend) override {
        if (bAppend)
            rows.push_back(cells);
        else
            rows.insert(rows.begin(), cells);
    }
    std::vector<QStringList> rows;
};

class ComboItems final : public ComboSink {
public:
    [[nodiscard]] bool Contains(const QString& sText) const override {
        for (const auto& it : items)
            if (it.first == sText) return true;
        return false;
    }
    void AddItem(const QString& sText, int32_t nData) override { items.emplace_back(sText, nData); }
    std::vector<std::pair<QString, int32_t>> items;
};

}  // namespace db
