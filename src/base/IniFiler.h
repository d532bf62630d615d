#pragma once
// The settings store. It hides where a program's settings live: the program's
// INI file beside the executable is preferred; when that cannot be used (a
// program directory without write access) the settings go to a registry key of
// the current user, and as a last resort to an INI file of the same name in the
// user's temporary folder. Callers read and write by section and key and never
// learn which store was chosen. No error interrupts the caller: without a
// store, reads give their defaults and writes are dropped; WriteFailure tells
// afterwards whether everything written was kept.
//
// An object made for reading reads an INI file once and answers every key
// from that reading. An object made for writing collects what is written and
// puts it into the store in one change (for an INI file: one read and one
// safe write under the file's lock) at UpdateFile or when it is freed, so a
// large settings file is not rewritten once per key.
#include "platform/SafeFile.h"

#include <QString>
#include <memory>
#include <vector>

namespace platform {
class CustomIniFile;
struct TIniValue;
}

class TIniFiler {
public:
    // Which candidate was chosen; for diagnostics and tests only.
    enum class TStoreKind {
        None,          // writes are dropped, reads give the defaults
        ProgramIni,    // the INI file beside the executable (or the given file)
        Registry,      // the program's key of the current user
        TempIni,       // the INI file in the temporary folder
        FallbackIni,   // reading found nothing usable: the INI name all the same
    };

    // fileName: empty for the executable's path with ".INI"; company: the
    // registry key's company part ("Morvax"), left out when empty; subKey:
    // the key's last part, the executable's name without extension when empty.
    TIniFiler(const QString& fileName, const QString& company, const QString& subKey, bool forWriting);
    ~TIniFiler();
    TIniFiler(const TIniFiler&) = delete;
    TIniFiler& operator=(const TIniFiler&) = delete;

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& key, const QString& value);
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& key, int value);
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& key, bool value);

    // Puts what was written since the last call into the store, in one
    // change. The destructor does it for what is left.
    void UpdateFile();

    // Where an object made for writing would keep the settings now: the
    // kind, and in *name the file or key. Makes no registry marker and no
    // file in the temporary folder (testing the registry's file for writing
    // may make it, empty, as a save would). When that is the temporary folder
    // or nowhere, *whyNotUsual names the user's registry file (the usual place
    // when the program's folder takes no file) and why it cannot be used.
    static TStoreKind StoreForWriting(const QString& company, QString* name = nullptr,
                                      platform::TWriteFailure* whyNotUsual = nullptr);

    // The first write that was not kept, with its file and the reason; for an
    // object made for writing without any usable store, the program's INI
    // file and why it could not be used. Nothing while every write was kept.
    const platform::TWriteFailure& WriteFailure() const { return failure_; }

    // The file name or registry key path of the chosen store.
    QString Name() const { return name_; }
    TStoreKind StoreKind() const { return kind_; }

    // The executable's path with its extension replaced by ".INI", or ".INI"
    // appended when it has none ("valdran" gives "valdran.INI").
    static QString DefaultIniName();
    // "Software\<company>\<program folder>\<sub key or executable stem>"; the
    // company part is left out when empty.
    static QString ProgramRegistryKey(const QString& company, const QString& subKey);
    // The marker key below the program's key that makes a registry store count.
    static QString MarkerKeyName() { return QStringLiteral("ifInfo"); }

private:
    void choose(const QString& fileName, const QString& company, const QString& subKey, bool forWriting);
    void noteWrite(bool written);

    std::unique_ptr<platform::CustomIniFile> store_;
    std::vector<platform::TIniValue> pending_;
    QString name_;
    platform::TWriteFailure failure_;
    TStoreKind kind_ = TStoreKind::None;
};
