#pragma once
// Writes a workbook of the spreadsheet report as an XLSX file through
// libxlsxwriter. The library runs in its constant-memory mode: the rows go to
// its temporary file one after another as the model holds them, so a sheet of
// a million cells costs it a few megabytes. Every call that can fail is
// checked; a failure stops the writing, removes the half-written file and
// answers the library's reason.
#include "platform/SafeFile.h"
#include "reports/Workbook.h"

#include <QString>
#include <QStringView>

namespace reports {

// The file format's number format code for one of the report's format texts:
// "0" followed by the report's decimal separator and zeros becomes "0." and
// the zeros; the German date letters ("TT.MM.JJJJ") and the short-date
// letters of the platform ("dd.MM.yyyy", "M/d/yyyy") become the file's letters
// ("dd.mm.yyyy", "m/d/yyyy"), a time "hh:mm" stays, "@" stays; a number
// format in brackets ("(0,00)") keeps its brackets as literals
// ("\"(\"0.00\")\""). Empty gives empty (general).
QString XlsxNumberFormatCode(const QString& reportFormat);

// A cell text as the file holds it: a character XML 1.0 cannot hold (NUL,
// the other control characters but TAB, LF and CR, U+FFFE, U+FFFF, half a
// surrogate pair) would make the sheet ill-formed, and a spreadsheet program
// then drops every row after it; such a character is written as U+FFFD. CR
// is written as the escape "_x000D_" (XML readers take a CR as LF). An
// underscore that begins "_xHHHH_" in what is written, which readers take as
// the character HHHH, is written as the escape "_x005F_": so is the one of
// "_x0041_" and the one of "_x0041" before a CR. XlsxCellTextDiffers tells
// whether the text needs any of these.
bool XlsxCellTextDiffers(QStringView text);
QString XlsxCellText(QStringView text);

// How many leading characters of a text a cell keeps: at most
// XlsxMaxCellChars, and no more than leave the text's file form (with its
// escapes) within XlsxMaxCellChars characters, which is all the library
// takes. A surrogate pair is never cut in two.
qsizetype XlsxCellTextKept(QStringView text);

// Writes the workbook to fileName; false on failure, with the file and the
// reason the user is told in *failure.
bool WriteXlsxFile(const TWorkbook& workbook, const QString& fileName, platform::TWriteFailure* failure = nullptr);

} // namespace reports
