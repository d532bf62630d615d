/*
 * Emulates a registry with one INI file per hive: each section name is a full backslash key path
 * and each INI key is a value name. Registry holds one open key (current_, open_, writable_) and
 * sends value reads and writes to that key's section. It works out whether a key exists, and what
 * its sub keys are, by case-insensitive prefix tests on section names. Before each change it
 * checks that the hive file can be written, and keeps the reason in failure_ when it cannot.
 * RegistryIniFile maps sections under a base key onto sub keys and builds a fresh Registry for
 * each call, so no key stays open between calls.
 */
#include "platform/Registry.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

namespace platform {

namespace {

// Separates the segments of a key path, as a backslash does in registry paths.
const QChar Sep = QLatin1Char('\\');

bool sameKey(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// True only for a strict descendant: section must start with key (case ignored), then a separator,
// then at least one more character. Example: key "A\B" (size 3) and section "a\b\C" match because
// index 3 is '\'; "A\BC" does not, because index 3 is 'C'.
bool isBelow(const QString& section, const QString& key)
{
    return section.size() > key.size() + 1 && section.startsWith(key, Qt::CaseInsensitive) && section[key.size()] == Sep;
}

// Only sub is normalized here; base must already be normalized, as base_ is. When one side is
// empty the result is the other, so an empty section names the base key itself.
QString joinKey(const QString& base, const QString& sub)
{
    const QString s = Registry::NormalizeKey(sub);
    if (base.isEmpty())
        return s;
    if (s.isEmpty())
        return base;
    return base + Sep + s;
}

} // namespace

// ---- Registry ------------------------------------------------------------------

Registry::Registry(Hive hive)
    : hive_(hive)
    , file_(HiveFileName(hive))
{
}

// An environment variable puts both hives in one directory. Without it, the user hive lies below
// the user's configuration directory and the machine hive in a fixed system folder. A trailing
// slash is added when missing so the name joins cleanly.
QString Registry::HiveFileName(Hive hive)
{
    const QString name = hive == CurrentUser ? QStringLiteral("HKEY_CURRENT_USER.ini")
                                             : QStringLiteral("HKEY_LOCAL_MACHINE.ini");
    QString dir = qEnvironmentVariable("VALDRAN_REGISTRY_DIR");
    if (dir.isEmpty())
        dir = hive == CurrentUser ? UserConfigDirectory() + QStringLiteral("valdran/") : QStringLiteral("/etc/valdran/");
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + name;
}

QString Registry::NormalizeKey(const QString& key)
{
    QString k = key.trimmed();
    while (k.startsWith(Sep))
        k.remove(0, 1);
    while (k.endsWith(Sep))
        k.chop(1);
    return k;
}

// failure_ is cleared first so a success leaves no stale reason; it is mutable so const callers
// can record one.
bool Registry::hiveWritable() const
{
    failure_ = {};
    return HiveWritable(hive_, &failure_);
}

bool Registry::HiveWritable(Hive hive, TWriteFailure* why)
{
    const QString path = HiveFileName(hive);
    // The machine hive always counts as not writable, with EACCES as the reason, whatever the
    // file's own permissions are.
    if (hive != CurrentUser) {
        if (why != nullptr)
            *why = TWriteFailure::FromError(path, EACCES);
        return false;
    }
    // The folder is made before the test, so the first write into a fresh configuration folder can
    // succeed.
    MakeFolderPath(QFileInfo(path).absolutePath());
    return IniFile::CanOpenForWriting(path, why);
}

bool Registry::KeyExists(const QString& key) const
{
    const QString k = NormalizeKey(key);
    // The empty path is the hive's root, which always exists.
    if (k.isEmpty())
        return true;
    const QStringList sections = file_.ReadSections();
    for (const QString& s : sections) {
        const QString n = NormalizeKey(s);
        // A key with no section of its own still exists when a section of one of its sub keys
        // does.
        if (sameKey(n, k) || isBelow(n, k))
            return true;
    }
    return false;
}

bool Registry::CreateKey(const QString& key)
{
    const QString k = NormalizeKey(key);
    // For the root, creating only checks that the hive is writable; no section is written.
    if (k.isEmpty())
        return hiveWritable();
    if (KeyExists(k))
        return true;
    if (!hiveWritable())
        return false;
    if (file_.CreateSection(k))
        return true;
    failure_ = file_.WriteFailure();
    return false;
}

bool Registry::DeleteKey(const QString& key)
{
    const QString k = NormalizeKey(key);
    // The root can never be deleted, and neither can anything in a hive that is not writable.
    if (k.isEmpty() || !hiveWritable())
        return false;
    bool ok = true;
    for (const QString& s : file_.ReadSections()) {
        const QString n = NormalizeKey(s);
        if (sameKey(n, k) || isBelow(n, k))
            ok = file_.EraseSection(s) && ok;
    }
    // An open key that was deleted, or lies below the deleted key, is closed so later reads do not
    // go to a removed section.
    if (open_ && (sameKey(current_, k) || isBelow(current_, k)))
        CloseKey();
    return ok;
}

bool Registry::OpenKey(const QString& key, bool canCreate)
{
    // Any earlier key is closed first, so a failed open leaves no key open.
    CloseKey();
    const QString k = NormalizeKey(key);
    // Writability is checked before existence, so even an existing key in the machine hive cannot
    // be opened this way.
    if (!hiveWritable())
        return false;
    if (!KeyExists(k)) {
        if (!canCreate || !CreateKey(k))
            return false;
    }
    current_ = k;
    open_ = true;
    writable_ = true;
    return true;
}

bool Registry::OpenKeyReadOnly(const QString& key)
{
    CloseKey();
    const QString k = NormalizeKey(key);
    if (!KeyExists(k))
        return false;
    current_ = k;
    open_ = true;
    writable_ = false;
    return true;
}

void Registry::CloseKey()
{
    current_.clear();
    open_ = false;
    writable_ = false;
}

// Returns the first path segment of each section below the open key, dropping duplicates whatever
// their case. Example: with "A" open, sections "A\B", "a\b\c" and "A\D" give "B" and "D". At the
// root every section counts, so "A\B" gives "A".
QStringList Registry::GetKeyNames() const
{
    QStringList out;
    if (!open_)
        return out;
    for (const QString& s : file_.ReadSections()) {
        const QString n = NormalizeKey(s);
        QString rest;
        if (current_.isEmpty())
            rest = n;
        else if (isBelow(n, current_))
            rest = n.mid(current_.size() + 1);
        else
            continue;
        const QString child = rest.section(Sep, 0, 0);
        if (!child.isEmpty() && !out.contains(child, Qt::CaseInsensitive))
            out.append(child);
    }
    return out;
}

QStringList Registry::GetValueNames() const
{
    // The root has no section, so it holds no values.
    if (!open_ || current_.isEmpty())
        return {};
    return file_.ReadSection(current_);
}

bool Registry::ValueExists(const QString& name) const
{
    return open_ && !current_.isEmpty() && file_.ValueExists(current_, name);
}

QString Registry::ReadString(const QString& name, const QString& defaultValue) const
{
    if (!open_ || current_.isEmpty())
        return defaultValue;
    return file_.ReadString(current_, name, defaultValue);
}

int Registry::ReadInteger(const QString& name, int defaultValue) const
{
    if (!open_ || current_.isEmpty())
        return defaultValue;
    return file_.ReadInteger(current_, name, defaultValue);
}

bool Registry::ReadBool(const QString& name, bool defaultValue) const
{
    // Stored as an integer; any value other than zero reads as true.
    return ReadInteger(name, defaultValue ? 1 : 0) != 0;
}

bool Registry::WriteString(const QString& name, const QString& value)
{
    // A write with no open writable key records a general failure that names the hive file and
    // carries no error number.
    if (!open_ || !writable_ || current_.isEmpty()) {
        failure_ = {file_.FileName(), 0, WriteFailedReason()};
        return false;
    }
    if (file_.WriteString(current_, name, value))
        return true;
    failure_ = file_.WriteFailure();
    return false;
}

bool Registry::WriteInteger(const QString& name, int value)
{
    return WriteString(name, QString::number(value));
}

bool Registry::WriteBool(const QString& name, bool value)
{
    return WriteString(name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool Registry::DeleteValue(const QString& name)
{
    if (!open_ || !writable_ || current_.isEmpty())
        return false;
    return file_.DeleteKey(current_, name);
}

// ---- RegistryIniFile -------------------------------------------------------------

RegistryIniFile::RegistryIniFile(Registry::Hive hive, const QString& baseKey, bool forWriting)
    : hive_(hive)
    , base_(Registry::NormalizeKey(baseKey))
{
    // A local Registry opens the base key, creating it if needed, only to decide writable_; no key
    // stays open afterwards.
    if (forWriting) {
        Registry reg(hive_);
        writable_ = reg.OpenKey(base_, true);
    }
}

QString RegistryIniFile::keyOf(const QString& section) const
{
    return joinKey(base_, section);
}

QString RegistryIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    Registry reg(hive_);
    if (!reg.OpenKeyReadOnly(keyOf(section)))
        return defaultValue;
    return reg.ReadString(key, defaultValue);
}

bool RegistryIniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    failure_ = {};
    if (!writable_) {
        failure_ = {Registry::HiveFileName(hive_), 0, WriteFailedReason()};
        return false;
    }
    Registry reg(hive_);
    if (reg.OpenKey(keyOf(section), true) && reg.WriteString(key, value))
        return true;
    failure_ = reg.WriteFailure();
    return false;
}

bool RegistryIniFile::WriteValues(const std::vector<TIniValue>& values)
{
    failure_ = {};
    // The hive is checked again even when writable_ is set. When writable_ is false, or the check
    // left no reason, a general reason naming the hive file is stored.
    if (!writable_ || !Registry::HiveWritable(hive_, &failure_)) {
        if (!failure_.Failed())
            failure_ = {Registry::HiveFileName(hive_), 0, WriteFailedReason()};
        return false;
    }
    // A value below a key that is not there yet makes the key, as opening it
    // for writing would.
    std::vector<TIniValue> below;
    below.reserve(values.size());
    // Each section becomes its full key path under base_, so all the values go to the hive file in
    // a single IniFile write.
    for (const TIniValue& v : values)
        below.push_back({keyOf(v.Section), v.Key, v.Value});
    IniFile hive(Registry::HiveFileName(hive_));
    if (hive.WriteValues(below))
        return true;
    failure_ = hive.WriteFailure();
    return false;
}

bool RegistryIniFile::SectionExists(const QString& section) const
{
    return Registry(hive_).KeyExists(keyOf(section));
}

bool RegistryIniFile::ValueExists(const QString& section, const QString& key) const
{
    Registry reg(hive_);
    return reg.OpenKeyReadOnly(keyOf(section)) && reg.ValueExists(key);
}

QStringList RegistryIniFile::ReadSection(const QString& section) const
{
    Registry reg(hive_);
    if (!reg.OpenKeyReadOnly(keyOf(section)))
        return {};
    return reg.GetValueNames();
}

QStringList RegistryIniFile::ReadSectionValues(const QString& section) const
{
    const QString key = keyOf(section);
    // An empty key is the root, which has no section, so the result is empty; otherwise the values
    // are read straight from the hive file.
    if (key.isEmpty())
        return {};
    return IniFile(Registry::HiveFileName(hive_)).ReadSectionValues(key);
}

QStringList RegistryIniFile::ReadSections() const
{
    Registry reg(hive_);
    // The sections of this view are the direct sub keys of the base key.
    if (!reg.OpenKeyReadOnly(base_))
        return {};
    return reg.GetKeyNames();
}

bool RegistryIniFile::EraseSection(const QString& section)
{
    if (!writable_)
        return false;
    return Registry(hive_).DeleteKey(keyOf(section));
}

bool RegistryIniFile::DeleteKey(const QString& section, const QString& key)
{
    if (!writable_)
        return false;
    Registry reg(hive_);
    // canCreate is false, so deleting a value never creates its key.
    return reg.OpenKey(keyOf(section), false) && reg.DeleteValue(key);
}

} // namespace platform
