#pragma once
// One check for every table of the program's own texts: each row's text in
// both languages, chosen by the program's language, and filled by the same
// placeholders in either.
#include "support/TestSupport.h"

#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <gtest/gtest.h>

#include <cstddef>

namespace testsupport {

template <typename Id>
struct TTextRow {
    Id Text;
    const char16_t* German;
    const char16_t* English;
};

inline QSet<QString> TextPlaceholders(const QString& text)
{
    QSet<QString> out;
    static const QRegularExpression number(QStringLiteral("%\\d"));
    for (auto it = number.globalMatch(text); it.hasNext();)
        out.insert(it.next().captured());
    return out;
}

// `inLanguage(id)` answers in the program's language, `inLanguage(id, german)`
// in the language asked for. Every id below Id::Count must have its row.
template <typename Id, std::size_t N, typename Lookup>
void ExpectEveryTextInBothLanguages(const TTextRow<Id> (&rows)[N], Lookup inLanguage)
{
    ASSERT_EQ(N, std::size_t(Id::Count)) << "every text has its row";
    ProgramLanguage language(true);
    for (const TTextRow<Id>& row : rows) {
        const QString german = QString::fromUtf16(row.German);
        const QString english = QString::fromUtf16(row.English);
        SCOPED_TRACE(english.toStdString());
        language.Set(true);
        EXPECT_EQ(inLanguage(row.Text), german);
        language.Set(false);
        EXPECT_EQ(inLanguage(row.Text), english);
        EXPECT_EQ(inLanguage(row.Text, true), german);
        EXPECT_EQ(inLanguage(row.Text, false), english);
        // Filled the same way in either language.
        EXPECT_EQ(TextPlaceholders(german), TextPlaceholders(english));
    }
}

} // namespace testsupport
