#pragma once
// One validated input field of a dialog: its data type, range or maximum length, display format
// and current value. It checks what the user typed, reformats it, gives the hint beside the field
// and the message when a text is refused, and turns the value back into display text.
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

#include "common/vb/Date.h"
#include "common/vb/KeyedCollection.h"

class QWidget;

class clsVarCtrl {
public:
    // Data types of a field.
    enum : int { kNumber = 0, kText = 1, kDate = 2, kCheck = 3 };

    // The range hint (number and date), the length hint (text); empty for a check field.
    QString sTips;

    // vMin, vMax and vNull are taken as the leading number of their text form.
    void InitNumber(const QString& sName, const QString& sFormat, const QString& sUnit, const QVariant& vMin,
                    const QVariant& vMax, const QVariant& vNull, bool bCanBeNull);
    void InitString(const QString& sName, int nMaxLen, bool bCanBeNull);
    void InitDate(const QString& sName, const QString& sFormat, vb::Date tMin, vb::Date tMax,
                  bool bCanBeNull);
    // Three states: 0 off, 1 on, 2 none.
    void InitCheck(const QString& sName, bool bCanBeNull);

    // Checks the text of a line edit, combo box or text box in place: a disabled box is valid
    // unchecked; a valid text is written back reformatted; a refused one is selected whole and the
    // box takes the focus, after the message.
    bool CheckVarEx(QWidget* ctrl, bool bTrim);

    // The current value: a double for a number, a double day count (vb::Date) for a date, a text
    // for a text, 0/1/2 for a check field.
    [[nodiscard]] QVariant Value() const { return m_vCurrent; }
    void SetValue(const QVariant& v) { m_vCurrent = v; }

    // True when the current value lies outside the range (how a null value shows as empty).
    [[nodiscard]] bool IsNullVar() const;
    [[nodiscard]] int GetDataType() const { return m_nDataType; }
    [[nodiscard]] QString ShowText() const;

    // The value from a text the check accepted: empty gives the null value. A text that does not
    // convert leaves the value as it is and returns false.
    bool SetVar(const QString& sText);

    // True when sText is valid; a valid number or date is rewritten into sText in display form, and
    // a text longer than conMaxStrLen is cut to it whatever the outcome. A refusal shows the
    // program's message box (critical, empty title) when bShowMsg.
    bool CheckVar(QString& sText, bool bShowMsg);

    // Suggested width of the input box.
    [[nodiscard]] int TextWidth() const;

    void InitValueList(const QVariantList& vItems);
    // Fills a combo box with the value list (when there is one) and shows the value: a check field
    // sets a check box's state, every other field the box's text.
    void SetShow(QWidget* ctrl) const;
    // The value list on one line, the current value marked with "√", the others with "□".
    [[nodiscard]] QString ShowList() const;
    // Index of the first list entry matching the current value, -1 when none.
    [[nodiscard]] int ListIndex() const;

    [[nodiscard]] const QString& Name() const { return m_sName; }
    [[nodiscard]] const QString& Format() const { return m_sFormat; }
    [[nodiscard]] const QString& Unit() const { return m_sUnit; }
    [[nodiscard]] int MaxLen() const { return m_nMaxLen; }
    [[nodiscard]] bool CanBeNull() const { return m_bCanBeNull; }
    [[nodiscard]] QVariant NullValue() const { return m_vNull; }
    [[nodiscard]] std::optional<double> Min() const { return m_vMin; }
    [[nodiscard]] std::optional<double> Max() const { return m_vMax; }
    [[nodiscard]] int ValueCount() const { return static_cast<int>(m_sValueList.size()); }

private:
    bool CheckText(QString& sText, QString* sRefusal) const;
    [[nodiscard]] bool Matches(const QString& sEntry) const;

    int m_nDataType = kNumber;
    QString m_sName;
    QString m_sFormat;
    QString m_sUnit;
    std::optional<double> m_vMin;
    std::optional<double> m_vMax;
    QVariant m_vNull;
    QVariant m_vCurrent;
    int m_nMaxLen = 0;
    bool m_bCanBeNull = false;
    QStringList m_sValueList;
};

// The fields of a dialog that builds them in a loop, in order, optionally keyed.
class cltVarCtrl {
public:
    // A new field not yet initialised, under sKey (none when empty); nullptr when the key is taken.
    clsVarCtrl* Add(const QString& sKey = QString());
    [[nodiscard]] clsVarCtrl* Item(int nIndex) const { return m_items.Item(nIndex); }
    [[nodiscard]] clsVarCtrl* Item(const QString& sKey) const { return m_items.Item(sKey); }
    [[nodiscard]] int Count() const { return m_items.Count(); }
    bool Remove(int nIndex) { return m_items.Remove(nIndex); }
    bool Remove(const QString& sKey) { return m_items.Remove(sKey); }
    [[nodiscard]] auto begin() const { return m_items.begin(); }
    [[nodiscard]] auto end() const { return m_items.end(); }

private:
    vb::KeyedCollection<clsVarCtrl> m_items;
};
