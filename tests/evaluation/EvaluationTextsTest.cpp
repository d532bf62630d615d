// The archive scan's and the evaluator's own texts, each in both languages,
// chosen by the program's language.
#include "evaluation/EvaluationTexts.h"
#include "support/TextTableCheck.h"

#include <gtest/gtest.h>

namespace {

const testsupport::TTextRow<TEvaluationText> Expected[] = {
    {TEvaluationText::OverviewFull,
     u"Die Dateiübersicht ist mit %1 Zeilen voll: In der Geräteauswahl fehlen %2 %3 ganz oder zum Teil (%4 %5).",
     u"The file overview is full at %1 rows: the device selection lacks %2 %3 wholly or in part (%4 %5)."},
    {TEvaluationText::ArchiveFile, u"Archivdatei", u"archive file"},
    {TEvaluationText::ArchiveFiles, u"Archivdateien", u"archive files"},
    {TEvaluationText::Channel, u"Kanal", u"channel"},
    {TEvaluationText::Channels, u"Kanäle", u"channels"},
    {TEvaluationText::FilesGiveNoDevice, u"Diese Dateien in %1 ergeben kein Gerät (kein Dateikopf mit Geräte-Nr.):",
     u"These files in %1 yield no device (no header with a device number):"},
    {TEvaluationText::FilesCannotBeRead, u"Diese Dateien in %1 können nicht gelesen werden:",
     u"These files in %1 cannot be read:"},
    {TEvaluationText::AndSomeMore, u"… und %1 weitere", u"… and %1 more"},
    {TEvaluationText::OneLineUnreadable,
     u"Hinweis: 1 Datenzeile der gewählten Archive konnte nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: 1 data line of the chosen archives could not be read (time stamp not readable)."},
    {TEvaluationText::SomeLinesUnreadable,
     u"Hinweis: %1 Datenzeilen der gewählten Archive konnten nicht gelesen werden (Zeitstempel nicht lesbar).",
     u"Note: %1 data lines of the chosen archives could not be read (time stamp not readable)."},
};

} // namespace

TEST(EvaluationTexts, EveryTextInBothLanguagesFollowsTheProgramsLanguage)
{
    testsupport::ExpectEveryTextInBothLanguages(Expected, [](auto... a) { return EvaluationText(a...); });
}
