/*
 * Cuts a text into items with a single position that only moves forward, and reads an item as a
 * date. Each Next call skips blanks and empty lines, takes one item and also consumes the
 * separator behind it, so the next call starts on fresh text. A date item keeps its "#" signs, and
 * TextToDate takes them off again.
 */
#include "Viewer/recording/SequentialInput.h"

#include <QLocale>

namespace recording {

namespace {

bool IsLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

}  // namespace

void SequentialInput::SkipBlanks() {
    while (m_pos < m_text.size() && (m_text[m_pos] == u' ' || m_text[m_pos] == u'\t')) ++m_pos;
}

// After a quoted or "#" item: everything up to and including the next comma or line end.
void SequentialInput::SkipSeparator() {
    while (m_pos < m_text.size() && m_text[m_pos] != u',' && !IsLineEnd(m_text[m_pos])) ++m_pos;
    if (m_pos < m_text.size()) {
        const QChar c = m_text[m_pos++];
        if (c == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') ++m_pos;
    }
}

bool SequentialInput::Next(QString* item) {
    // Empty lines between items carry nothing.
    for (;;) {
        SkipBlanks();
        if (m_pos >= m_text.size()) return false;
        if (!IsLineEnd(m_text[m_pos])) break;
        ++m_pos;
    }
    const QChar first = m_text[m_pos];
    if (first == u'"' || first == u'#') {
        const qsizetype close = m_text.indexOf(first, m_pos + 1);
        // Without a closing sign the item runs to the end of the text, line ends included, and the
        // next call returns false.
        const qsizetype end = close < 0 ? m_text.size() : close;
        *item = m_text.mid(m_pos + 1, end - m_pos - 1);
        if (first == u'#') item->prepend(u'#').append(u'#');
        m_pos = close < 0 ? m_text.size() : close + 1;
        SkipSeparator();
        return true;
    }
    // Two commas in a row give an empty item: "a,,b" yields "a", "" and "b", while "a," yields
    // only "a".
    const qsizetype start = m_pos;
    while (m_pos < m_text.size() && m_text[m_pos] != u',' && !IsLineEnd(m_text[m_pos])) ++m_pos;
    *item = m_text.mid(start, m_pos - start).trimmed();
    if (m_pos < m_text.size()) {
        const QChar c = m_text[m_pos++];
        if (c == u'\r' && m_pos < m_text.size() && m_text[m_pos] == u'\n') ++m_pos;
    }
    return true;
}

bool TextToDate(const QString& item, vb::Date* out) {
    QString s = item.trimmed();
    if (s.size() >= 2 && s.startsWith(u'#') && s.endsWith(u'#')) s = s.mid(1, s.size() - 2).trimmed();
    if (vb::ParseIsoDate(s, out)) return true;
    const QLocale loc;
    // In each format a text with a time is tried before the bare date, which gets midnight.
    for (const auto fmt : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime dt = loc.toDateTime(s, fmt);
        if (dt.isValid()) {
            *out = vb::FromQDateTime(dt);
            return true;
        }
        const QDate d = loc.toDate(s, fmt);
        if (d.isValid()) {
            *out = vb::FromQDateTime(QDateTime(d, QTime(0, 0)));
            return true;
        }
    }
    return false;
}

}  // namespace recording
