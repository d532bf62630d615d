/*
 * Runs one report export through the report chooser. It frees the earlier report, creates a new
 * one of the asked kind, writes the title block, the grid and an optional chart page through the
 * report interface, and then shows the result. reportOpen is the state the two functions share: it
 * turns true once a report exists and false when FreeTableReport hands that report back with Done.
 */
#include "evaluation/TableReport.h"

#include "platform/StringGrid.h"

void FreeTableReport(TBer_Export& chooser, bool& reportOpen)
{
    // Done is called only for a report this pair created, so calling FreeTableReport twice, or
    // before any export, does nothing.
    if (!reportOpen)
        return;
    chooser.Done();
    reportOpen = false;
}

TReportExportResult ExportTableToReport(TBer_Export& chooser, uint8_t kind, const TReportExportInput& input,
                                        bool& reportOpen, platform::TWriteFailure* failure)
{
    FreeTableReport(chooser, reportOpen);
    try {
        // The title is cut to ReportTitleCapacity characters, and the last argument is a callback
        // that does nothing.
        chooser.Init(input.Title.left(ReportTitleCapacity), QString(), kind, [] {});
    } catch (...) {
        return TReportExportResult::NotCreated;
    }
    TBer_Intf_Basis* report = chooser.Report();
    // Init can succeed without giving a report; then nothing was created and reportOpen stays
    // false.
    if (report == nullptr)
        return TReportExportResult::NotCreated;
    reportOpen = true;
    try {
        report->SetFontFrom(input.MemoFont);
        for (const QString& line : input.TitleLines)
            if (!line.isEmpty())
                report->WriteLine(line);
        if (input.ChooserHasItems)
            report->WriteLine(input.ChooserText);
        if (!input.EvaluationLabel.isEmpty())
            report->WriteLine(input.EvaluationLabel);
        report->WriteLine(QString());
        const platform::TStringGridModel* grid = input.Grid;
        if (grid != nullptr && grid->RowCount() > 1 && grid->ColCount() > 1) {
            report->SetFontFrom(input.GridFont);
            report->WriteTable(*grid);
            report->WriteLine(QString());
        }
        // Both calls are guarded against an empty std::function, so without ChartWanted no chart
        // page is written. The new page is begun before CopyChart, so a failed copy leaves that
        // page in the report and answers Failed.
        if (input.ChartWanted && input.ChartWanted() && !report->Aborted) {
            report->NewPage();
            if (!input.CopyChart || !input.CopyChart())
                return TReportExportResult::Failed;
            report->PasteFromClipboard();
            report->AfterPaste();
        }
        // failure is filled only on this path; every other result leaves it as the caller set it.
        if (!report->ShowResult(true)) {
            if (failure != nullptr)
                *failure = report->WriteFailure();
            return TReportExportResult::NotShown;
        }
    } catch (...) {
        return TReportExportResult::Failed;
    }
    return TReportExportResult::Shown;
}
