#include "base/IniFiler.h"

#include "platform/IniFile.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>

namespace {

// Position of the last directory separator, or -1.
int lastSeparator(const QString& path)
{
    return std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
}

QString fileNamePart(const QString& path)
{
    return path.mid(lastSeparator(path) + 1);
}

QString withoutExtension(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot <= 0 ? name : name.left(dot);
}

} // namespace

QString TIniFiler::DefaultIniName()
{
    const QString exe = platform::ExecutablePath();
    const int sep = lastSeparator(exe);
    return exe.left(sep + 1) + withoutExtension(exe.mid(sep + 1)) + QStringLiteral(".INI");
}

QString TIniFiler::ProgramRegistryKey(const QString& company, const QString& subKey)
{
    const QString exe = platform::ExecutablePath();
    const QString dir = exe.left(std::max(lastSeparator(exe), 0));
    const QString folder = fileNamePart(dir);
    QString key = QStringLiteral("Software\\");
    if (!company.isEmpty())
        key += company + QLatin1Char('\\');
    key += folder + QLatin1Char('\\');
    key += subKey.isEmpty() ? withoutExtension(fileNamePart(exe)) : subKey;
    return key;
}

namespace {

struct TChoice {
    TIniFiler::TStoreKind Kind = TIniFiler::TStoreKind::None;
    QString Name;
    platform::TWriteFailure WhyNotIni;      // why the program's INI file cannot take writes
    platform::TWriteFailure WhyNotRegistry; // why the registry cannot
};

// A save that found neither the program's INI file nor the registry writable
// went to the temporary folder: when that file is newer than the store the
// reading order reaches first, it holds the last save.
bool SavedLaterInTemp(const QString& tempName, const QString& storeFile)
{
    if (tempName.isEmpty() || !platform::IniFile::CanOpenForReading(tempName))
        return false;
    const QFileInfo store(storeFile);
    return !store.exists() || QFileInfo(tempName).lastModified() > store.lastModified();
}

// The candidates in their order. A probe makes no registry marker and no file
// in the temporary folder.
TChoice ChooseStore(const QString& iniName, const QString& key, bool forWriting, bool probe)
{
    using Kind = TIniFiler::TStoreKind;
    TChoice c;

    // 1. The program's INI file, created empty when missing; a writable program
    //    directory therefore always keeps its settings beside the program.
    if (platform::IniFile::CanOpenForWriting(iniName, &c.WhyNotIni)) {
        c.Kind = Kind::ProgramIni;
        c.Name = iniName;
        return c;
    }

    const QString tempDir = platform::UserTempDirectory();
    const QString tempName = tempDir.isEmpty() ? QString() : tempDir + fileNamePart(iniName);
    auto useTemp = [&] {
        c.Kind = Kind::TempIni;
        c.Name = tempName;
        return c;
    };

    // 2. The registry key, which counts only with its marker key.
    {
        const QString marker = key + QLatin1Char('\\') + TIniFiler::MarkerKeyName();
        platform::Registry reg(platform::Registry::CurrentUser);
        bool usable;
        if (!forWriting) {
            usable = reg.OpenKeyReadOnly(marker);
            // A hive that takes no save any more: the last one may lie in
            // the temporary folder.
            if (usable && !platform::Registry::HiveWritable(platform::Registry::CurrentUser, &c.WhyNotRegistry)
                && SavedLaterInTemp(tempName, platform::Registry::HiveFileName(platform::Registry::CurrentUser)))
                return useTemp();
        } else if (probe) {
            usable = platform::Registry::HiveWritable(platform::Registry::CurrentUser, &c.WhyNotRegistry);
        } else {
            usable = reg.OpenKey(marker, true);
            if (!usable)
                c.WhyNotRegistry = reg.WriteFailure();
        }
        if (usable) {
            c.Kind = Kind::Registry;
            c.Name = key;
            return c;
        }
    }

    // 3. Reading only: an INI file that can still be read, unless the last
    //    save, which it could not take, went to the temporary folder.
    if (!forWriting && platform::IniFile::CanOpenForReading(iniName)) {
        if (SavedLaterInTemp(tempName, iniName))
            return useTemp();
        c.Kind = Kind::ProgramIni;
        c.Name = iniName;
        return c;
    }

    // 4. The INI file of that name in the temporary folder.
    if (!tempName.isEmpty()) {
        const bool usable = probe ? true
                            : forWriting ? platform::IniFile::CanOpenForWriting(tempName)
                                         : platform::IniFile::CanOpenForReading(tempName);
        if (usable)
            return useTemp();
    }
    return c;
}

} // namespace

TIniFiler::TIniFiler(const QString& fileName, const QString& company, const QString& subKey, bool forWriting)
{
    try {
        choose(fileName, company, subKey, forWriting);
    } catch (const std::exception&) {
        store_.reset();
        kind_ = TStoreKind::None;
    }
}

TIniFiler::~TIniFiler()
{
    UpdateFile();
}

void TIniFiler::choose(const QString& fileName, const QString& company, const QString& subKey, bool forWriting)
{
    const QString iniName = platform::ResolveIniName(fileName.isEmpty() ? DefaultIniName() : fileName);
    const TChoice c = ChooseStore(iniName, ProgramRegistryKey(company, subKey), forWriting, false);
    kind_ = c.Kind;
    name_ = c.Name;
    switch (c.Kind) {
    case TStoreKind::Registry:
        store_ = std::make_unique<platform::RegistryIniFile>(platform::Registry::CurrentUser, c.Name, forWriting);
        return;
    case TStoreKind::ProgramIni:
    case TStoreKind::TempIni:
    case TStoreKind::FallbackIni:
        break;
    case TStoreKind::None:
        // Nothing usable: reading still goes through an INI object on the INI
        // name (its reads give the defaults); writing is dropped, and the
        // writer can learn why the program's own file could not take the
        // settings.
        if (forWriting) {
            failure_ = c.WhyNotIni;
            return;
        }
        kind_ = TStoreKind::FallbackIni;
        name_ = iniName;
        break;
    }
    if (forWriting)
        store_ = std::make_unique<platform::IniFile>(name_);
    else
        store_ = std::make_unique<platform::IniFileSnapshot>(name_);
}

TIniFiler::TStoreKind TIniFiler::StoreForWriting(const QString& company, QString* name, platform::TWriteFailure* whyNotUsual)
{
    const TChoice c = ChooseStore(DefaultIniName(), ProgramRegistryKey(company, QString()), true, true);
    if (name != nullptr)
        *name = c.Name;
    if (whyNotUsual != nullptr)
        *whyNotUsual = c.Kind == TStoreKind::TempIni || c.Kind == TStoreKind::None ? c.WhyNotRegistry
                                                                                  : platform::TWriteFailure{};
    return c.Kind;
}

void TIniFiler::UpdateFile()
{
    if (!store_ || pending_.empty())
        return;
    const std::vector<platform::TIniValue> values = std::move(pending_);
    pending_.clear();
    noteWrite(store_->WriteValues(values));
}

void TIniFiler::noteWrite(bool written)
{
    if (written || failure_.Failed())
        return;
    failure_ = store_->WriteFailure();
    if (!failure_.Failed())
        failure_ = {name_, 0, platform::WriteFailedReason()};
}

QString TIniFiler::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    return store_ ? store_->ReadString(section, key, defaultValue) : defaultValue;
}

void TIniFiler::WriteString(const QString& section, const QString& key, const QString& value)
{
    if (store_)
        pending_.push_back({section, key, value});
}

int TIniFiler::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    return store_ ? store_->ReadInteger(section, key, defaultValue) : defaultValue;
}

void TIniFiler::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

bool TIniFiler::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    return store_ ? store_->ReadBool(section, key, defaultValue) : defaultValue;
}

void TIniFiler::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
