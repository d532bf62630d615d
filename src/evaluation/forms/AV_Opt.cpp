/*
 * Runs the options dialog: it builds the German-captioned controls for the archive path, file
 * mask, number format, display switches, special-events choice, head template memo and counter
 * text, then loads them from a TEinstellungen record and writes them back when the user accepts.
 * Execute calls three steps in order: BeginExecute keeps a copy of the settings and the head
 * template pointer and fills the widgets, exec() runs the dialog, and FinishExecute stores the
 * widgets and reports whether the template must be reloaded and the archive rescanned. fieldTexts_
 * holds the last accepted text of each length-limited edit, and SetFieldText keeps it in step with
 * texts set by code. acceptedPath_ is the directory that is actually stored; it changes only
 * through the directory button or through the path check that runs when an edit is finished.
 */
#include "evaluation/forms/AV_Opt.h"

#include "base/ZT_Tools.h"
#include "evaluation/HeadTemplate.h"
#include "evaluation/OptionsLogic.h"
#include "platform/Hooks.h"
#include "platform/forms/WindowFrame.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

// Set at the end of construction. The destructor clears it only while it still points to that
// dialog, so destroying an older instance leaves a newer one's pointer in place.
TOptionen_Form* Optionen_Form = nullptr;

namespace {

// Names the widget and hands it back with its own type, so each member can be created, named and
// assigned in a single statement.
template <typename T>
T* Named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

TOptionen_Form::TOptionen_Form(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Optionen_Form"));
    setWindowTitle(QStringLiteral("Optionen"));
    setSizeGripEnabled(true);

    auto* layout = new QVBoxLayout(this);

    // ---- Archive data ----
    Pfad_Box = Named(new QGroupBox(QStringLiteral("Archivdaten"), this), "Pfad_Box");
    auto* pathGrid = new QGridLayout(Pfad_Box);
    ParaPfadLabel = Named(new QLabel(QStringLiteral("Verzeichnis"), Pfad_Box), "ParaPfadLabel");
    ArchivPfad_EditFeld = Named(new QLineEdit(Pfad_Box), "ArchivPfad_EditFeld");
    ArchivPfad_EditFeld->setToolTip(QStringLiteral("Pfad zu den Archiv-Dateien."));
    // A path is limited by nothing but the file system.
    ArchivPfad_EditFeld->setMaxLength(32767);
    ArchivPfad_Knopf = Named(new QToolButton(Pfad_Box), "ArchivPfad_Knopf");
    ArchivPfad_Knopf->setText(QStringLiteral("..."));
    ArchivPfad_Knopf->setToolTip(QStringLiteral("Auswahl von Archivdaten-Laufwerk und -Pfad"));
    Datei_Label = Named(new QLabel(QStringLiteral("Dateimaske"), Pfad_Box), "Datei_Label");
    Datei_EditFeld = Named(new QLineEdit(Pfad_Box), "Datei_EditFeld");
    ZahlenFormat_Label = Named(new QLabel(QStringLiteral("Zahlenformat"), Pfad_Box), "ZahlenFormat_Label");
    ZahlenFormat_Edit = Named(new QLineEdit(Pfad_Box), "ZahlenFormat_Edit");

    // Creates each check box inside Pfad_Box; captions are read as UTF-8.
    const auto check = [this](const char* name, const char* caption) {
        auto* box = Named(new QCheckBox(QString::fromUtf8(caption), Pfad_Box), name);
        return box;
    };
    TagesBeginnAusKopf_Schalter = check("TagesBeginnAusKopf_Schalter", "Tagesbeginn aus Archiv holen");
    ZahlenFormatiert_Schalter = check("ZahlenFormatiert_Schalter", "Zahlen formatiert");
    UhrzeitImmer_Schalter = check("UhrzeitImmer_Schalter", "Uhrzeit immer an");
    KopfZeile_Schalter = check("KopfZeile_Schalter", "1. Kopfzeile");
    ArchivBeschreibung_Schalter = check("ArchivBeschreibung_Schalter", "Archivbeschreibung");

    BesondereEreignisse_Schalter =
        Named(new QGroupBox(QStringLiteral("Besondere Ereignisse darstellen"), Pfad_Box), "BesondereEreignisse_Schalter");
    auto* radioRow = new QHBoxLayout(BesondereEreignisse_Schalter);
    // The button ids match the item positions 0 to 2, so checkedId() returns exactly the index
    // that StoreToSettings writes to SondEreig, or -1 when no item is checked.
    specialEvents_ = new QButtonGroup(this);
    const QStringList items{QStringLiteral("Nein"), QStringLiteral("Ja"), QStringLiteral("Nur")};
    for (int i = 0; i < items.size(); ++i) {
        auto* item = new QRadioButton(items[i], BesondereEreignisse_Schalter);
        item->setObjectName(QStringLiteral("BesondereEreignisse_Item%1").arg(i));
        specialEvents_->addButton(item, i);
        specialEventItems_.append(item);
        radioRow->addWidget(item);
    }

    OhneDoppelte_Schalter = check("OhneDoppelte_Schalter", "Ohne doppelte");
    StatusDekodiert_Schalter = check("StatusDekodiert_Schalter", "Status dekodiert");
    GerKan_Schalter = check("GerKan_Schalter", "RV mit DS-Nummern");
    InstStatus_Schalter = check("InstStatus_Schalter", "Werte-Status");
    InstStatus_Schalter->setToolTip(QStringLiteral("Status-Spalten zu den Werten"));
    OnoSortierung_Schalter = check("OnoSortierung_Schalter", "Default-Sortierung nach Ordnungsnr.");

    // Four columns with stretch on 1 and 3: the path edit spans columns 1–2 beside its button, and
    // the check boxes sit in pairs, each spanning two columns.
    pathGrid->addWidget(ParaPfadLabel, 0, 0);
    pathGrid->addWidget(ArchivPfad_EditFeld, 0, 1, 1, 2);
    pathGrid->addWidget(ArchivPfad_Knopf, 0, 3);
    pathGrid->addWidget(Datei_Label, 1, 0);
    pathGrid->addWidget(Datei_EditFeld, 1, 1);
    pathGrid->addWidget(ZahlenFormat_Label, 1, 2);
    pathGrid->addWidget(ZahlenFormat_Edit, 1, 3);
    pathGrid->addWidget(TagesBeginnAusKopf_Schalter, 2, 0, 1, 2);
    pathGrid->addWidget(ZahlenFormatiert_Schalter, 2, 2, 1, 2);
    pathGrid->addWidget(UhrzeitImmer_Schalter, 3, 0, 1, 2);
    pathGrid->addWidget(KopfZeile_Schalter, 3, 2, 1, 2);
    pathGrid->addWidget(ArchivBeschreibung_Schalter, 4, 0, 1, 2);
    pathGrid->addWidget(OhneDoppelte_Schalter, 4, 2, 1, 2);
    pathGrid->addWidget(StatusDekodiert_Schalter, 5, 0, 1, 2);
    pathGrid->addWidget(GerKan_Schalter, 5, 2, 1, 2);
    pathGrid->addWidget(InstStatus_Schalter, 6, 0, 1, 2);
    pathGrid->addWidget(OnoSortierung_Schalter, 6, 2, 1, 2);
    pathGrid->addWidget(BesondereEreignisse_Schalter, 7, 0, 1, 4);
    pathGrid->setColumnStretch(1, 1);
    pathGrid->setColumnStretch(3, 1);
    layout->addWidget(Pfad_Box);

    // ---- Head template ----
    GrBoxDateien = Named(new QGroupBox(QString::fromUtf8("Text für den Kopf"), this), "GrBoxDateien");
    auto* templateLayout = new QVBoxLayout(GrBoxDateien);
    KopfDatei_Text = Named(new QPlainTextEdit(GrBoxDateien), "KopfDatei_Text");
    KopfDatei_Text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    KopfDatei_Text->setLineWrapMode(QPlainTextEdit::NoWrap);
    templateLayout->addWidget(KopfDatei_Text);
    // The stretch factor 1 gives the template memo all the extra height when the dialog grows.
    layout->addWidget(GrBoxDateien, 1);

    // ---- Counter evaluation text ----
    GroupBox1 = Named(new QGroupBox(QString::fromUtf8("Text für die Zählerdaten-Auswertung"), this), "GroupBox1");
    auto* counterLayout = new QVBoxLayout(GroupBox1);
    Auswert_Edit = Named(new QLineEdit(GroupBox1), "Auswert_Edit");
    counterLayout->addWidget(Auswert_Edit);
    layout->addWidget(GroupBox1);

    // ---- Buttons ----
    Datei_Box = Named(new QGroupBox(this), "Datei_Box");
    auto* buttonRow = new QHBoxLayout(Datei_Box);
    OkKnopf = Named(new QPushButton(QStringLiteral("&Ok"), Datei_Box), "OkKnopf");
    OkKnopf->setToolTip(QString::fromUtf8("Übernehmen der Einstellungen"));
    // Enter triggers Ok; Abbruch is kept from becoming the default button when it has focus.
    OkKnopf->setDefault(true);
    AbbruchKnopf = Named(new QPushButton(QStringLiteral("&Abbruch"), Datei_Box), "AbbruchKnopf");
    AbbruchKnopf->setToolTip(QString::fromUtf8("Verwerfen der Änderungen"));
    AbbruchKnopf->setAutoDefault(false);
    buttonRow->addStretch(1);
    buttonRow->addWidget(OkKnopf);
    buttonRow->addWidget(AbbruchKnopf);
    layout->addWidget(Datei_Box);

    // Every field's limit holds only for typing; the path field has none.
    LimitTyping(Datei_EditFeld, options::MaskFieldLength, true);
    LimitTyping(ZahlenFormat_Edit, options::NumberFormatFieldLength, true);
    LimitTyping(Auswert_Edit, options::CounterTextFieldLength, true);
    // All three edits call the same handler, which reads only the path field, so finishing an edit
    // in any of them re-checks the typed path.
    for (QLineEdit* edit : {ArchivPfad_EditFeld.data(), Datei_EditFeld.data(), ZahlenFormat_Edit.data()})
        connect(edit, &QLineEdit::editingFinished, this, &TOptionen_Form::ArchivPfad_EditFeldExit);
    connect(ArchivPfad_Knopf, &QToolButton::clicked, this, &TOptionen_Form::ArchivPfad_KnopfClick);
    connect(OkKnopf, &QPushButton::clicked, this, &TOptionen_Form::accept);
    connect(AbbruchKnopf, &QPushButton::clicked, this, &TOptionen_Form::reject);

    RegisterTranslatables();
    resize(520, 560);
    // Opened again, it stays where it was, frame and all.
    platform::KeepOuterPlace(this);
    Optionen_Form = this;
}

TOptionen_Form::~TOptionen_Form()
{
    if (Optionen_Form == this)
        Optionen_Form = nullptr;
}

// The radio group is registered as a whole through its box; its three items are not registered one
// by one.
void TOptionen_Form::RegisterTranslatables()
{
    using K = platform::TTranslatableKind;
    translations_.Register(Pfad_Box, 1, K::GroupBox);
    translations_.Register(ParaPfadLabel, 7, K::Label);
    translations_.Register(ArchivPfad_EditFeld, 3, K::Edit);
    translations_.Register(ArchivPfad_Knopf, 6, K::SpeedButton);
    translations_.Register(Datei_Label, 4, K::Label);
    translations_.Register(ZahlenFormat_Label, 2, K::Label);
    translations_.Register(TagesBeginnAusKopf_Schalter, 17, K::CheckBox);
    translations_.Register(ZahlenFormatiert_Schalter, 18, K::CheckBox);
    translations_.Register(UhrzeitImmer_Schalter, 19, K::CheckBox);
    translations_.Register(KopfZeile_Schalter, 21, K::CheckBox);
    translations_.Register(ArchivBeschreibung_Schalter, 28, K::CheckBox);
    translations_.Register(BesondereEreignisse_Schalter, 10, K::RadioGroup);
    translations_.Register(OhneDoppelte_Schalter, 15, K::CheckBox);
    translations_.Register(StatusDekodiert_Schalter, 20, K::CheckBox);
    translations_.Register(GerKan_Schalter, 26, K::CheckBox);
    translations_.Register(InstStatus_Schalter, 22, K::CheckBox);
    translations_.Register(OnoSortierung_Schalter, 27, K::CheckBox);
    translations_.Register(GrBoxDateien, 8, K::GroupBox);
    translations_.Register(GroupBox1, 23, K::GroupBox);
    translations_.Register(OkKnopf, 24, K::Button);
    translations_.Register(AbbruchKnopf, 25, K::Button);
}

// ---- Typed text -------------------------------------------------------------------

void TOptionen_Form::LimitTyping(QLineEdit* edit, int limit, bool upperCase)
{
    // The baseline is the text the edit holds at registration; the first user edit is compared
    // against it.
    fieldTexts_.insert(edit, edit->text());
    // textEdited fires only for user input, not for setText, so texts set by code skip the limit;
    // this is why SetFieldText refreshes the baseline.
    connect(edit, &QLineEdit::textEdited, this, [this, edit, limit, upperCase](const QString& text) {
        const QString limited = options::LimitTypedText(fieldTexts_.value(edit), text, limit, upperCase);
        if (limited != text) {
            // The cursor moves back by the number of characters removed. Example: "ABCDX" with the
            // cursor at 5 limited to "ABCD" gives 5 − (5 − 4) = 4. A change that keeps the length
            // leaves the cursor where it was.
            const int cursor = edit->cursorPosition() - int(text.size() - limited.size());
            edit->setText(limited);
            // Clamped so the cursor never becomes negative.
            edit->setCursorPosition(std::max(0, cursor));
        }
        // Stored even when unchanged, so the next keystroke is judged against the text now shown.
        fieldTexts_.insert(edit, limited);
    });
}

void TOptionen_Form::SetFieldText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    // Only edits passed to LimitTyping have a baseline; for the path field nothing is recorded.
    if (fieldTexts_.contains(edit))
        fieldTexts_.insert(edit, text);
}

// ---- Running the dialog -------------------------------------------------------------

TOptionsResult TOptionen_Form::Execute(TEinstellungen& settings, THeadTemplate& headTemplate)
{
    // The settings record is only read before exec() and only written after it, and only when the
    // user accepts.
    BeginExecute(settings, headTemplate);
    const int result = exec();
    return FinishExecute(result, settings);
}

void TOptionen_Form::BeginExecute(const TEinstellungen& settings, THeadTemplate& headTemplate)
{
    // The pointer outlives this call and is used by LoadFromSettings and StoreToSettings; the
    // caller's template must stay alive until FinishExecute has returned.
    headTemplate_ = &headTemplate;
    // A copy taken before any change, so FinishExecute can compare the old and new settings.
    before_ = settings;
    LoadFromSettings(settings);
}

TOptionsResult TOptionen_Form::FinishExecute(int dialogResult, TEinstellungen& settings)
{
    // On cancel the default result is returned and the settings remain untouched.
    TOptionsResult result;
    if (dialogResult != QDialog::Accepted)
        return result;
    result.Accepted = true;
    // StoreToSettings updates the settings first, so the comparison that follows sees the new
    // values against before_.
    result.ReloadTemplate = StoreToSettings(settings);
    result.Rescan = options::CompareSettings(before_, settings) == options::TOptionsEffect::Rescan;
    return result;
}

void TOptionen_Form::LoadFromSettings(const TEinstellungen& settings)
{
    // The path shown and remembered always ends with a backslash.
    acceptedPath_ = AppendBackslash(settings.ArchivPfad);
    SetFieldText(ArchivPfad_EditFeld, acceptedPath_);
    SetFieldText(Datei_EditFeld, settings.DateiMaske);

    TagesBeginnAusKopf_Schalter->setChecked(settings.HoleTB);
    ZahlenFormatiert_Schalter->setChecked(settings.Format);
    UhrzeitImmer_Schalter->setChecked(settings.ZeitImmer);
    KopfZeile_Schalter->setChecked(settings.KopfZeile);
    ArchivBeschreibung_Schalter->setChecked(settings.ArcDesc);
    SetSpecialEventsIndex(settings.SondEreig);
    OhneDoppelte_Schalter->setChecked(settings.OhneDoppelte);
    StatusDekodiert_Schalter->setChecked(settings.StatusDekodiert);
    GerKan_Schalter->setChecked(settings.GerKan);
    InstStatus_Schalter->setChecked(settings.InstStat);
    OnoSortierung_Schalter->setChecked(settings.SortOno);

    // A default template stands in when no template pointer has been set.
    const THeadTemplate empty;
    const QStringList lines =
        options::TemplateLinesForMemo(settings.KopfDatei, headTemplate_ ? *headTemplate_ : empty);
    KopfDatei_Text->setPlainText(options::LinesToMemoText(lines));
    KopfDatei_Text->setVisible(true);

    SetFieldText(Auswert_Edit, settings.ZaehlerText);
    SetFieldText(ZahlenFormat_Edit, settings.ZahlenFormat);
}

bool TOptionen_Form::StoreToSettings(TEinstellungen& settings)
{
    // The stored path comes from acceptedPath_, not from the edit text; accept() first runs the
    // path check so that a typed directory is included.
    settings.ArchivPfad = acceptedPath_;
    // Cut to options::MaskLength, because text set by code or pasted can be longer than the typing
    // limit allows.
    settings.DateiMaske = Datei_EditFeld->text().left(options::MaskLength);

    settings.HoleTB = TagesBeginnAusKopf_Schalter->isChecked();
    settings.Format = ZahlenFormatiert_Schalter->isChecked();
    settings.ZeitImmer = UhrzeitImmer_Schalter->isChecked();
    settings.KopfZeile = KopfZeile_Schalter->isChecked();
    settings.ArcDesc = ArchivBeschreibung_Schalter->isChecked();
    // With no item checked the index is -1, and the previous SondEreig value is kept.
    const int index = SpecialEventsIndex();
    if (index >= 0 && index <= 2)
        settings.SondEreig = uint8_t(index);
    settings.OhneDoppelte = OhneDoppelte_Schalter->isChecked();
    settings.StatusDekodiert = StatusDekodiert_Schalter->isChecked();
    settings.GerKan = GerKan_Schalter->isChecked();
    settings.InstStat = InstStatus_Schalter->isChecked();
    settings.SortOno = OnoSortierung_Schalter->isChecked();

    // Without a template pointer the memo lines go into a throwaway template, while
    // settings.KopfDatei is still passed along.
    THeadTemplate scratch;
    const bool saved = options::StoreTemplateFromMemo(options::MemoTextToLines(KopfDatei_Text->toPlainText()),
                                                      settings.KopfDatei, headTemplate_ ? *headTemplate_ : scratch);

    settings.ZaehlerText = Auswert_Edit->text().left(options::CounterTextLength);
    settings.ZahlenFormat = ZahlenFormat_Edit->text().left(options::NumberFormatLength);
    return saved;
}

int TOptionen_Form::SpecialEventsIndex() const
{
    return specialEvents_->checkedId();
}

void TOptionen_Form::SetSpecialEventsIndex(int index)
{
    // An index outside 0–2, for example 3, unchecks every item; checkedId() then returns -1, so
    // storing keeps the old value.
    if (index >= 0 && index < specialEventItems_.size()) {
        specialEventItems_[index]->setChecked(true);
        return;
    }
    // No item chosen: an exclusive group cannot uncheck its last button.
    specialEvents_->setExclusive(false);
    for (QRadioButton* item : specialEventItems_)
        item->setChecked(false);
    specialEvents_->setExclusive(true);
}

// ---- Handlers -----------------------------------------------------------------------

void TOptionen_Form::ArchivPfad_KnopfClick()
{
    // If no directory dialog hook is installed, the button does nothing.
    const auto& dialog = platform::Hooks().DirectoryDialog;
    if (!dialog)
        return;
    platform::TDirectoryDialogRequest request;
    request.StartDir = acceptedPath_;
    // Just below the button, right edges aligned.
    const QPoint corner = ArchivPfad_Knopf->mapToGlobal(QPoint(ArchivPfad_Knopf->width(), ArchivPfad_Knopf->height()));
    request.Left = corner.x() - DirectorySelectionWidth;
    request.Top = corner.y() + 24;
    const platform::TDirectoryDialogAnswer answer = dialog(request);
    // A cancelled dialog or an empty answer leaves both the path and the field unchanged.
    if (!answer.Accepted || answer.Directory.isEmpty())
        return;
    acceptedPath_ = AppendBackslash(answer.Directory);
    SetFieldText(ArchivPfad_EditFeld, acceptedPath_);
}

void TOptionen_Form::ArchivPfad_EditFeldExit()
{
    // The check receives the typed text and the previous accepted path and returns the path to
    // keep; the field is rewritten only when the two differ, which also refreshes nothing but the
    // baseline bookkeeping.
    acceptedPath_ = options::AcceptTypedDirectory(ArchivPfad_EditFeld->text(), acceptedPath_);
    if (ArchivPfad_EditFeld->text() != acceptedPath_)
        SetFieldText(ArchivPfad_EditFeld, acceptedPath_);
}

// Overrides QDialog::accept, which the Ok button is connected to, so Enter and Ok both pass
// through the path check.
void TOptionen_Form::accept()
{
    // A directory typed and confirmed without leaving the field counts.
    ArchivPfad_EditFeldExit();
    QDialog::accept();
}
