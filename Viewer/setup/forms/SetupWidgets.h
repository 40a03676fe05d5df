#pragma once
// The pieces both setup dialogs build their groups from: a group box, a labelled row, a check box,
// and the conventions of their lists (which SetupBindings.h applies): an index list stores the
// entry's position, a value list the entry's item data, a check box -1 or 0. A stored value without
// an entry shows no selection, and a list without a selection leaves the stored value as it is.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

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

// The property that ties a row's label to its field's object name: the setting's binding gives
// the label its text (SetupBindings.h).
inline constexpr const char* kLabelFor = "setupLabelFor";

// A label and its field on row nRow of a group; nLabelWidth twips for the label.
template <typename Field>
Field* Row(QGroupBox* g, const char* name, QLabel*& lbl, int nRow, int nLabelWidth = 1860) {
    lbl = new QLabel(g);
    lbl->setProperty(kLabelFor, QString::fromLatin1(name));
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

inline int32_t CheckValue(const QCheckBox* chk) {
    return chk->isChecked() ? -1 : 0;
}

}  // namespace setupui
