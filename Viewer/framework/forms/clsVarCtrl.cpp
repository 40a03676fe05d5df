/*
 * Holds the rules and the value of one input field and converts between that value and text. An
 * Init method sets type, limits, null value and hint; CheckVar then tests and rewrites a text
 * without touching the value, and SetVar stores the text once it is accepted. ShowText and SetShow
 * lead back to the screen. Numbers and dates have no separate null flag: a value outside the
 * limits counts as null and shows as empty.
 */
#include "Viewer/framework/forms/clsVarCtrl.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QWidget>
#include <cmath>
#include <exception>

#include "Viewer/framework/forms/BoxText.h"
#include "Viewer/framework/forms/LocaleRead.h"
#include "common/funlib/ErrorLog.h"
#include "common/funlib/Text.h"
#include "common/mdlDefine.h"
#include "common/vb/Convert.h"
#include "common/vb/Format.h"

namespace {

const QString kCheckOn = QStringLiteral("\u221A");
const QString kCheckFree = QStringLiteral("\u25A1");

double NumberOf(const QVariant& v) {
    return vb::Val(v.toString());
}

}  // namespace

void clsVarCtrl::InitNumber(const QString& sName, const QString& sFormat, const QString& sUnit,
                            const QVariant& vMin, const QVariant& vMax, const QVariant& vNull,
                            bool bCanBeNull) {
    m_nDataType = kNumber;
    m_sName = sName;
    m_sFormat = sFormat;
    m_sUnit = sUnit;
    m_vMin = NumberOf(vMin);
    m_vMax = NumberOf(vMax);
    // Must lie outside the limits to show as empty: with 0 to 300, a null value of -1 gives an
    // empty box, but 0 would show as a number.
    m_vNull = NumberOf(vNull);
    m_nMaxLen = 0;
    m_bCanBeNull = bCanBeNull;
    // Built after the limits are set, since it prints them; CheckText uses the same text as its
    // refusal message.
    sTips = (sFormat.contains(u'.') ? LangStr(26) : LangStr(27)) + vb::FormatNumber(*m_vMin, sFormat) +
            QStringLiteral(" - ") + vb::FormatNumber(*m_vMax, sFormat);
    m_vCurrent = m_vNull;
}

void clsVarCtrl::InitString(const QString& sName, int nMaxLen, bool bCanBeNull) {
    m_nDataType = kText;
    m_sName = sName;
    m_sFormat.clear();
    m_sUnit.clear();
    // Cleared so that a field set up before as a number or date does not keep its old limits.
    m_vMin.reset();
    m_vMax.reset();
    m_vNull = QString();
    m_nMaxLen = nMaxLen;
    m_bCanBeNull = bCanBeNull;
    sTips = LangStr(29) + QString::number(nMaxLen);
    m_vCurrent = m_vNull;
}

void clsVarCtrl::InitDate(const QString& sName, const QString& sFormat, vb::Date tMin, vb::Date tMax,
                          bool bCanBeNull) {
    m_nDataType = kDate;
    m_sName = sName;
    m_sFormat = sFormat;
    m_sUnit.clear();
    m_vMin = tMin;
    m_vMax = tMax;
    m_vNull = vb::kNullDate;
    m_nMaxLen = 0;
    m_bCanBeNull = bCanBeNull;
    sTips =
        LangStr(28) + vb::FormatDate(tMin, sFormat) + QStringLiteral(" - ") + vb::FormatDate(tMax, sFormat);
    m_vCurrent = m_vNull;
}

void clsVarCtrl::InitCheck(const QString& sName, bool bCanBeNull) {
    m_nDataType = kCheck;
    m_sName = sName;
    m_sFormat.clear();
    m_sUnit.clear();
    m_vMin.reset();
    m_vMax.reset();
    // The third state: ShowText gives no text for it and SetShow a partially checked box.
    m_vNull = 2;
    m_nMaxLen = 0;
    m_bCanBeNull = bCanBeNull;
    m_vCurrent = m_vNull;
}

bool clsVarCtrl::IsNullVar() const {
    if (m_nDataType != kNumber && m_nDataType != kDate) return false;
    const double v = m_vCurrent.toDouble();
    // The limits themselves are valid values, and a limit that is not set rules nothing out.
    return (m_vMax && v > *m_vMax) || (m_vMin && v < *m_vMin);
}

QString clsVarCtrl::ShowText() const {
    switch (m_nDataType) {
        case kNumber:
        case kDate:
            if (!m_vCurrent.isValid() ||
                (m_vCurrent.typeId() == QMetaType::QString && m_vCurrent.toString().isEmpty()) || IsNullVar())
                return QString();
            return m_nDataType == kNumber ? vb::FormatNumber(m_vCurrent.toDouble(), m_sFormat)
                                          : vb::FormatDate(m_vCurrent.toDouble(), m_sFormat);
        case kCheck:
            switch (m_vCurrent.toInt()) {
                case 1:
                    return kCheckOn;
                case 0:
                    return QStringLiteral("X");
                default:
                    return QString();
            }
        default:
            return m_vCurrent.toString();
    }
}

bool clsVarCtrl::SetVar(const QString& sText) {
    if (sText.isEmpty()) {
        m_vCurrent = m_vNull;
        return true;
    }
    if (m_nDataType == kNumber) {
        double v = 0;
        // Only the conversion is tested here, not the range: 500 in a field of 0 to 300 would be
        // stored and then show as empty, so CheckVar has to come first.
        if (!mdlInput::ReadLocaleNumber(sText, &v)) return false;
        m_vCurrent = v;
    } else if (m_nDataType == kDate) {
        vb::Date t = 0;
        if (!mdlInput::ReadLocaleDate(sText, m_sFormat, &t)) return false;
        m_vCurrent = t;
    } else {
        m_vCurrent = sText;
    }
    return true;
}

bool clsVarCtrl::CheckText(QString& sText, QString* sRefusal) const {
    if (sText.isEmpty()) {
        if (m_bCanBeNull) return true;
        *sRefusal = LangStr(25);
        return false;
    }
    // The cut comes before the type checks, so they judge the shortened text.
    if (conMaxStrLen > 0 && sText.size() > conMaxStrLen) sText.truncate(conMaxStrLen);
    // A missing limit lets everything through. So would NaN, as its comparisons are all false,
    // which is why the number case tests isfinite first.
    auto inRange = [this](double v) { return !(m_vMin && v < *m_vMin) && !(m_vMax && v > *m_vMax); };
    *sRefusal = sTips;
    switch (m_nDataType) {
        case kNumber: {
            double d = 0;
            if (!mdlInput::ReadLocaleNumber(sText, &d) || !std::isfinite(d)) return false;
            // Without decimals in the format the number is cut down to a whole one; with them it
            // is rounded to the format's decimals, as it will be shown.
            double v = std::floor(d);
            // The range is tested on the number as it will be shown. With format "0.0" and a
            // maximum of 42, 42.04 becomes 42.0 and passes, while 42.06 becomes 42.1 and is
            // refused. Without decimals floor goes downwards: 12.9 gives 12, -1.5 gives -2.
            if (m_sFormat.contains(u'.') && !mdlInput::ReadLocaleNumber(vb::FormatNumber(d, m_sFormat), &v))
                v = d;
            if (!inRange(v)) return false;
            sText = vb::FormatNumber(v, m_sFormat);
            return true;
        }
        case kText:
            // A text over the field's own length is refused, not cut.
            return sText.size() <= m_nMaxLen;
        case kDate: {
            vb::Date t = 0;
            if (!mdlInput::ReadLocaleDate(sText, m_sFormat, &t)) return false;
            // What the format does not show (the time of a date-only format) is dropped.
            vb::Date v = t;
            // Formatting and reading back removes the hidden part before the range test; otherwise
            // a time typed on the last permitted day would lie beyond a maximum set at that day's
            // midnight.
            if (!mdlInput::ReadLocaleDate(vb::FormatDate(t, m_sFormat), m_sFormat, &v)) v = t;
            if (!inRange(v)) return false;
            sText = vb::FormatDate(v, m_sFormat);
            return true;
        }
        case kCheck:
            return true;
        default:
            *sRefusal = LangStr(30);
            return false;
    }
}

bool clsVarCtrl::CheckVar(QString& sText, bool bShowMsg) {
    QString refusal;
    bool ok = false;
    try {
        ok = CheckText(sText, &refusal);
    } catch (const std::exception& e) {
        // An exception counts as a refusal but is only logged; no message box appears, even with
        // bShowMsg.
        mdlFunLib::LogError(QStringLiteral("clsVarCtrl.CheckVar"), QString(), 0,
                            {0, QString::fromLocal8Bit(e.what())});
        return false;
    }
    if (!ok && bShowMsg) mdlFunLib::MyMsgBox(refusal, msgbox::kCritical, QString());
    return ok;
}

bool clsVarCtrl::CheckVarEx(QWidget* ctrl, bool bTrim) {
    if (!ctrl) return false;
    if (!ctrl->isEnabled()) return true;
    QString s = mdlInput::BoxText(ctrl);
    if (bTrim) s = mdlFunLib::TrimEx(s);
    const bool ok = CheckVar(s, true);
    if (ok) {
        // Only an accepted text is written back; after a refusal the box keeps what the user
        // typed.
        mdlInput::SetBoxText(ctrl, s);
    } else {
        mdlInput::SelectAllText(ctrl);
        ctrl->setFocus();
    }
    return ok;
}

int clsVarCtrl::TextWidth() const {
    switch (m_nDataType) {
        case kDate:
            return 70;
        case kText:
            // Grows with the permitted length: 20 characters give 60.
            return 3 * m_nMaxLen;
        default:
            return 40;
    }
}

// The Init methods leave this list alone, so it may be set before or after them.
void clsVarCtrl::InitValueList(const QVariantList& vItems) {
    m_sValueList.clear();
    for (const QVariant& v : vItems) m_sValueList.push_back(v.toString());
}

void clsVarCtrl::SetShow(QWidget* ctrl) const {
    if (!ctrl) return;
    // The list goes in before the value, because clearing and refilling a combo box changes its
    // text.
    if (!m_sValueList.isEmpty()) {
        if (auto* cbo = qobject_cast<QComboBox*>(ctrl)) {
            cbo->clear();
            cbo->addItems(m_sValueList);
        } else if (auto* lst = qobject_cast<QListWidget*>(ctrl)) {
            lst->clear();
            lst->addItems(m_sValueList);
        }
    }
    if (auto* chk = qobject_cast<QCheckBox*>(ctrl); chk && m_nDataType == kCheck) {
        // Needed for value 2, which shows as partially checked.
        chk->setTristate(true);
        const int v = m_vCurrent.toInt();
        chk->setCheckState(v == 1 ? Qt::Checked : (v == 0 ? Qt::Unchecked : Qt::PartiallyChecked));
        return;
    }
    mdlInput::SetBoxText(ctrl, ShowText());
}

// Compares the first two characters at most, so the value "01" matches the entry "01 Normal".
// Entries that begin with the same two characters match together, and an empty entry matches every
// value.
bool clsVarCtrl::Matches(const QString& sEntry) const {
    const qsizetype k = std::min<qsizetype>(2, sEntry.size());
    return sEntry.left(k) == m_vCurrent.toString().left(k);
}

QString clsVarCtrl::ShowList() const {
    QString s;
    // A matching entry is shown as the value's own text: for the value "01", the entry "01 Normal"
    // appears as "√01". Three blanks follow each entry, the last one included.
    for (const QString& entry : m_sValueList)
        s += (Matches(entry) ? kCheckOn + m_vCurrent.toString() : kCheckFree + entry) + QStringLiteral("   ");
    return s;
}

int clsVarCtrl::ListIndex() const {
    for (qsizetype i = 0; i < m_sValueList.size(); ++i)
        if (Matches(m_sValueList[i])) return static_cast<int>(i);
    return -1;
}

clsVarCtrl* cltVarCtrl::Add(const QString& sKey) {
    // The collection owns the new field; callers use the pointer but must not delete it.
    return m_items.Add(std::make_unique<clsVarCtrl>(), sKey);
}
