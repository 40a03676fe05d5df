#pragma once
// Items of a text file written item by item: separated by commas or line ends, a text in double
// quotes taken as is (commas included), a date between "#" signs, anything else up to the next
// separator with its surrounding blanks removed.
#include <QString>

#include "common/vb/Date.h"

namespace recording {

class SequentialInput {
public:
    explicit SequentialInput(QString text) : m_text(std::move(text)) {}
    // The next item; false at the end of the text.
    bool Next(QString* item);

private:
    void SkipBlanks();
    void SkipSeparator();

    QString m_text;
    qsizetype m_pos = 0;
};

// A date item: "#yyyy-mm-dd hh:mm:ss#" as written, or a date text in ISO form or the user's
// short or long date form. False when it is none of these.
[[nodiscard]] bool TextToDate(const QString& item, vb::Date* out);

}  // namespace recording
