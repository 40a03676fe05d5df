#pragma once
// The pieces both setup dialogs build their groups from: a group box, a labelled row, a check box,
// and the conventions of their lists: an index list stores the entry's position, a value list the
// entry's item data, a check box -1 or 0. A stored value without an entry shows no selection, and
// a list without a selection leaves the stored value as it is.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "common/Globals.h"
#include "common/clsAppEx.h"
#include "common/forms/FormHelpers.h"
#include "common/mdlFunLib.h"

namespace setupui {

inline int RowTop(int nRow) {
    return 360 + nRow * 420;
}

inline QGroupBox* Group(QWidget* page, const char* name, int left, int top, int width, int height) {
    auto* g = new QGroupBox(page);
    g->setObjectName(QString::fromLatin1(name));
    g->setGeometry(mdlFunLib::TwipsRect(left, top, width, height));
    return g;
}

// A label and its field on row nRow of a group; nLabelWidth twips for the label.
template <typename Field>
Field* Row(QGroupBox* g, const char* name, QLabel*& lbl, int nRow, int nLabelWidth = 1860) {
    lbl = new QLabel(g);
    lbl->setGeometry(mdlFunLib::TwipsRect(240, RowTop(nRow) + 30, nLabelWidth, 285));
    auto* f = new Field(g);
    f->setObjectName(QString::fromLatin1(name));
    f->setGeometry(mdlFunLib::TwipsRect(300 + nLabelWidth, RowTop(nRow), 4440 - 300 - nLabelWidth, 315));
    return f;
}

inline QCheckBox* Check(QGroupBox* g, const char* name, int nRow, int nWidth = 4140) {
    auto* c = new QCheckBox(g);
    c->setObjectName(QString::fromLatin1(name));
    c->setGeometry(mdlFunLib::TwipsRect(240, RowTop(nRow), nWidth, 315));
    return c;
}

inline void Fill(QComboBox* cbo, const QStringList& entries) {
    cbo->clear();
    cbo->addItems(entries);
}

inline void FillData(QComboBox* cbo, const std::vector<std::pair<QString, int32_t>>& entries) {
    cbo->clear();
    for (const auto& [text, value] : entries) cbo->addItem(text, value);
}

// Selects the entry at a stored position; none when the position has no entry.
inline void SelectPos(QComboBox* cbo, int32_t n) {
    cbo->setCurrentIndex(n >= 0 && n < cbo->count() ? n : -1);
}

inline void SelectData(QComboBox* cbo, int32_t n) {
    cbo->setCurrentIndex(mdlFunLib::FindComboItem(n, cbo, true));
}

// The selected position or item data; nothing without a selection.
inline std::optional<int32_t> Pos(const QComboBox* cbo) {
    if (cbo->currentIndex() < 0) return std::nullopt;
    return cbo->currentIndex();
}

inline std::optional<int32_t> Data(const QComboBox* cbo) {
    if (cbo->currentIndex() < 0) return std::nullopt;
    return cbo->currentData().toInt();
}

inline void Take(const std::optional<int32_t>& v, int32_t& member) {
    if (v) member = *v;
}

// Stores a value that differs from the member; true when it did.
inline bool TakeChange(const std::optional<int32_t>& v, int32_t& member) {
    if (!v || *v == member) return false;
    member = *v;
    return true;
}

inline int32_t CheckValue(const QCheckBox* chk) {
    return chk->isChecked() ? -1 : 0;
}

// The minute list: an optional first entry of 0 (text sOff), then nFrom to nTo in steps of 10,
// each shown as the number followed by "min".
inline void FillMinutes(QComboBox* cbo, const QString& sOff, int32_t nFrom, int32_t nTo) {
    cbo->clear();
    if (!sOff.isNull()) cbo->addItem(sOff, 0);
    for (int32_t n = nFrom; n <= nTo; n += 10) cbo->addItem(QString::number(n) + QStringLiteral("min"), n);
}

// The language list: sSystem for the system's language (id 0), then every installed language with
// its id.
inline void FillLanguages(QComboBox* cbo, const QString& sSystem) {
    cbo->clear();
    cbo->addItem(sSystem, 0);
    if (gAppEx == nullptr) return;
    std::vector<QString> names(static_cast<size_t>(std::max(gAppEx->nLangCount, 0)));
    int32_t nCount = 0;
    gAppEx->GetLangBuf(names, nCount);
    for (int32_t i = 0; i < nCount && i < static_cast<int32_t>(names.size()); ++i) {
        const QString& sName = names[static_cast<size_t>(i)];
        cbo->addItem(sName, clsAppEx::GetLangIDByName(sName));
    }
}

}  // namespace setupui
