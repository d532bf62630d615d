/*
 * A modal form that serves as both the print dialog and the printer setup dialog. The constructor
 * builds the target, page-range, print-to-file and orientation controls from a
 * TPrintDialogRequest; setupOnly hides the range and file controls. UpdateLayout asks the
 * request's LayoutFor callback for the page count and note of the chosen orientation and keeps the
 * page boxes within that count. accept asks for a PDF file name when the PDF target is chosen, and
 * the dialog stays open if no name comes back. After exec, Answer reads the controls into a
 * TPrintDialogAnswer; QtPrintDialog and QtPrinterSetupDialog run the form and hand back its
 * answer.
 */
#include "platform/forms/PrintDialog.h"

#include "platform/PlatformTexts.h"
#include "platform/Printer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

// pdfFileName_ starts as the request's file, so the PDF name asked for in accept proposes it
// first.
TPrintDialogForm::TPrintDialogForm(const TPrintDialogRequest& request, bool setupOnly, QWidget* parent)
    : QDialog(parent), request_(request), setupOnly_(setupOnly), pdfFileName_(request.PdfFileName)
{
    setObjectName(QStringLiteral("PrintDialog"));
    setWindowTitle(PlatformText(setupOnly ? TPlatformText::PrinterSetupTitle : TPlatformText::PrintTitle));
    auto* layout = new QVBoxLayout(this);

    auto* targetBox = new QGroupBox(PlatformText(TPlatformText::PrinterGroup), this);
    auto* targetLayout = new QFormLayout(targetBox);
    Target = new QComboBox(targetBox);
    QStringList targets = request.Targets;
    // With no targets the list holds the PDF target alone, so the box is never empty.
    if (targets.isEmpty())
        targets << PdfTargetName();
    Target->addItems(targets);
    const int current = targets.indexOf(request.Target);
    // A requested target that is not in the list, an empty one for instance, falls back to the
    // first entry.
    Target->setCurrentIndex(current >= 0 ? current : 0);
    targetLayout->addRow(PlatformText(TPlatformText::PrinterName), Target);
    NoPrinterLabel = new QLabel(PlatformText(TPlatformText::NoPrinterInstalled), targetBox);
    NoPrinterLabel->setWordWrap(true);
    // The warning shows only when the caller asks for it and the PDF target is the sole entry;
    // empty Targets with WarnNoPrinter set is such a case.
    NoPrinterLabel->setVisible(request.WarnNoPrinter && targets.size() == 1 && targets.front() == PdfTargetName());
    targetLayout->addRow(NoPrinterLabel);
    layout->addWidget(targetBox);

    auto* rangeBox = new QGroupBox(PlatformText(TPlatformText::PrintRange), this);
    auto* rangeLayout = new QVBoxLayout(rangeBox);
    AllPages = new QRadioButton(PlatformText(TPlatformText::AllPages), rangeBox);
    PageNumbers = new QRadioButton(PlatformText(TPlatformText::PageNumbers), rangeBox);
    auto* pagesRow = new QHBoxLayout;
    FromPage = new QSpinBox(rangeBox);
    ToPage = new QSpinBox(rangeBox);
    // The pages start at 1 at the least, and the last page is never below the first: MinPage 0
    // with MaxPage 0 gives the range 1 to 1.
    const int minPage = std::max(1, request.MinPage);
    const int maxPage = std::max(minPage, request.MaxPage);
    for (QSpinBox* s : {FromPage.data(), ToPage.data()})
        s->setRange(minPage, maxPage);
    // Requested pages outside the range are pulled in: FromPage 0 with pages 1 to 10 shows 1, and
    // ToPage 99 shows 10.
    FromPage->setValue(std::clamp(request.FromPage, minPage, maxPage));
    ToPage->setValue(std::clamp(request.ToPage, minPage, maxPage));
    pagesRow->addWidget(PageNumbers);
    pagesRow->addWidget(new QLabel(PlatformText(TPlatformText::FromPage), rangeBox));
    pagesRow->addWidget(FromPage);
    pagesRow->addWidget(new QLabel(PlatformText(TPlatformText::ToPage), rangeBox));
    pagesRow->addWidget(ToPage);
    rangeLayout->addWidget(AllPages);
    rangeLayout->addLayout(pagesRow);
    // Only page numbers and all pages: a range "selection" is shown as all.
    if (request.Range == 2 && request.AllowPageNumbers)
        PageNumbers->setChecked(true);
    else
        AllPages->setChecked(true);
    // Without page numbers allowed, this button is disabled, and the test above has already
    // checked AllPages.
    PageNumbers->setEnabled(request.AllowPageNumbers);
    layout->addWidget(rangeBox);

    PrintToFile = new QCheckBox(PlatformText(TPlatformText::PrintToFile), this);
    PrintToFile->setChecked(request.PrintToFile);
    PrintToFile->setVisible(request.AllowPrintToFile);
    layout->addWidget(PrintToFile);

    auto* orientationBox = new QGroupBox(PlatformText(TPlatformText::Orientation), this);
    auto* orientationLayout = new QHBoxLayout(orientationBox);
    Portrait = new QRadioButton(PlatformText(TPlatformText::Portrait), orientationBox);
    Landscape = new QRadioButton(PlatformText(TPlatformText::Landscape), orientationBox);
    orientationLayout->addWidget(Portrait);
    orientationLayout->addWidget(Landscape);
    (request.Orientation == 1 ? Landscape : Portrait)->setChecked(true);
    layout->addWidget(orientationBox);

    LayoutNote = new QLabel(this);
    LayoutNote->setWordWrap(true);
    layout->addWidget(LayoutNote);
    // lastPage_ seeds the "to the end" test in UpdateLayout: a ToPage equal to maxPage counts as
    // the last page.
    lastPage_ = maxPage;

    // The setup dialog also keeps the layout note hidden, through the setupOnly_ test in
    // UpdateLayout.
    if (setupOnly) {
        rangeBox->hide();
        PrintToFile->hide();
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(PlatformText(TPlatformText::Ok), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(PlatformText(TPlatformText::Cancel), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    connect(PageNumbers, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    // The other box follows once a page number is entered, not at every key:
    // the "1" of "1457" typed into "to" would pull "from" down to 1.
    connect(FromPage, &QSpinBox::editingFinished, this, [this] {
        if (ToPage->value() < FromPage->value())
            ToPage->setValue(FromPage->value());
    });
    connect(ToPage, &QSpinBox::editingFinished, this, [this] {
        if (FromPage->value() > ToPage->value())
            FromPage->setValue(ToPage->value());
    });
    connect(Landscape, &QRadioButton::toggled, this, [this] { UpdateLayout(); });
    // Both run once so that the enabled spin boxes, the page maximum and the note match the first
    // choices before the dialog shows.
    UpdateEnabled();
    UpdateLayout();
}

TPrintDialogForm::~TPrintDialogForm() = default;

void TPrintDialogForm::UpdateLayout()
{
    // Without LayoutFor the page count stays the last one known and the note is the request's own.
    TPrintDialogRequest::TLayoutInfo info{lastPage_, request_.Note};
    if (request_.LayoutFor)
        info = request_.LayoutFor(Landscape->isChecked() ? 1 : 0);
    const int minPage = std::max(1, request_.MinPage);
    // "To" at the last page stays at the last page of the orientation chosen.
    const bool toTheEnd = ToPage->value() == lastPage_;
    // Example: lastPage_ 10 with ToPage 10, and landscape gives 14 pages; the maximum becomes 14
    // and ToPage follows to 14. With ToPage at 7 it stays 7, and a drop to 6 pages lets setMaximum
    // pull both boxes down to 6.
    lastPage_ = std::max(minPage, info.Pages);
    // The page numbers stay within the pages this orientation has.
    for (QSpinBox* s : {FromPage.data(), ToPage.data()})
        s->setMaximum(lastPage_);
    if (toTheEnd)
        ToPage->setValue(lastPage_);
    LayoutNote->setText(info.Note);
    LayoutNote->setVisible(!setupOnly_ && !info.Note.isEmpty());
}

void TPrintDialogForm::UpdateEnabled()
{
    FromPage->setEnabled(PageNumbers->isChecked());
    ToPage->setEnabled(PageNumbers->isChecked());
}

TPrintDialogAnswer TPrintDialogForm::Answer(bool accepted) const
{
    TPrintDialogAnswer a;
    a.Accepted = accepted;
    // The same coding as the request: 2 for page numbers, 0 for all pages.
    a.Range = PageNumbers->isChecked() ? 2 : 0;
    a.FromPage = FromPage->value();
    // A "from" past "to" that was not yet followed counts as a range from it.
    a.ToPage = std::max(a.FromPage, ToPage->value());
    // The form has no copies control, so the answer always asks for one copy.
    a.Copies = 1;
    a.PrintToFile = request_.AllowPrintToFile && PrintToFile->isChecked();
    a.Orientation = Landscape->isChecked() ? 1 : 0;
    a.Target = Target->currentText();
    // Only a file chosen for this job: a text-file job or a printer queue
    // leaves the next job to ask for its own.
    a.PdfFileName = pdfChosenHere_ ? pdfFileName_ : QString();
    return a;
}

void TPrintDialogForm::accept()
{
    // The same test as in Answer: the tick counts only where printing to a file is allowed.
    const bool toTextFile = request_.AllowPrintToFile && PrintToFile->isChecked();
    // Cleared first, so an earlier accept that stopped at the file question leaves no stale
    // choice.
    pdfChosenHere_ = false;
    // Only the real print dialog sending to the PDF target asks for a file, and it proposes the
    // name chosen in this dialog, or otherwise the previous file.
    if (!setupOnly_ && !toTextFile && Target->currentText() == PdfTargetName()) {
        const QString name = AskPdfFileName(request_.JobName,
                                            pdfFileName_.isEmpty() ? request_.PreviousFile : pdfFileName_);
        // An empty name keeps the dialog open, so the user can pick another target or cancel.
        if (name.isEmpty())
            return;
        pdfFileName_ = name;
        pdfChosenHere_ = true;
    }
    QDialog::accept();
}

TPrintDialogAnswer QtPrintDialog(const TPrintDialogRequest& request)
{
    // The active window as parent keeps the modal form over the window the user works in.
    TPrintDialogForm dialog(request, false, QApplication::activeWindow());
    const bool ok = dialog.exec() == QDialog::Accepted;
    return dialog.Answer(ok);
}

TPrinterSetupAnswer QtPrinterSetupDialog(const TPrinterSetupRequest& request)
{
    // The setup form takes only orientation, targets and target from its request; the page fields
    // keep their defaults, and the range controls are hidden anyway.
    TPrintDialogRequest r;
    r.Orientation = request.Orientation;
    r.Targets = request.Targets;
    r.Target = request.Target;
    TPrintDialogForm dialog(r, true, QApplication::activeWindow());
    const bool ok = dialog.exec() == QDialog::Accepted;
    const TPrintDialogAnswer a = dialog.Answer(ok);
    TPrinterSetupAnswer answer;
    answer.Accepted = ok;
    answer.Orientation = a.Orientation;
    answer.Target = a.Target;
    return answer;
}

} // namespace platform
