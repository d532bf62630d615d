/*
 * Keeps a window's left, top, width and height as four integers, either in an INI section or in a
 * current-user registry key named after the executable and the window. TFormPositionStore ties the
 * free functions together. Restore reads the stored values, treats a width or height of 0 or less
 * as nothing stored, pulls the result onto the screen and records it as last known. Save writes
 * the current bounds and records them the same way. MainWindowBounds gives a first placement from
 * the screen's geometry alone.
 */
#include "base/FormPosition.h"

#include "base/IniFiler.h"
#include "platform/IniFile.h"
#include "platform/ProgramPath.h"
#include "platform/Registry.h"

#include <QFileInfo>

#include <algorithm>

namespace {

// The same four value names serve both the INI section and the registry key, for reading and for
// writing.
const QString kXPos = QStringLiteral("XPos");
const QString kYPos = QStringLiteral("YPos");
const QString kXSize = QStringLiteral("XSize");
const QString kYSize = QStringLiteral("YSize");

} // namespace

QString FormPositionSection(const QString& formName)
{
    return QStringLiteral("Form_") + formName;
}

QString FormPositionRegistryKey(const QString& formName)
{
    const QString exeName = QFileInfo(platform::ExecutablePath()).fileName();
    // The file name keeps its extension, so "valdran.exe" with form "Main" gives
    // "\Software\FormPos\valdran.exe\Form_Main".
    return QStringLiteral("\\Software\\FormPos\\") + exeName + QLatin1Char('\\')
        + FormPositionSection(formName);
}

TFormBounds ReadStoredFormBounds(TDepot depot, const QString& iniFileName, const QString& formName)
{
    TFormBounds b;
    if (depot == TDepot::dpIniFile) {
        const platform::IniFile ini(iniFileName);
        const QString section = FormPositionSection(formName);
        b.Left = ini.ReadInteger(section, kXPos, 0);
        b.Top = ini.ReadInteger(section, kYPos, 0);
        b.Width = ini.ReadInteger(section, kXSize, 0);
        b.Height = ini.ReadInteger(section, kYSize, 0);
        return b;
    }
    // Opened for reading only: looking for a position must not create its key.
    platform::Registry reg(platform::Registry::CurrentUser);
    if (!reg.OpenKeyReadOnly(FormPositionRegistryKey(formName)))
        return b;
    // Only a value that exists overwrites its field, so each missing one keeps the 0 that
    // TFormBounds starts with.
    auto read = [&reg](const QString& name, int& value) {
        if (reg.ValueExists(name))
            value = reg.ReadInteger(name, 0);
    };
    read(kXPos, b.Left);
    read(kYPos, b.Top);
    read(kXSize, b.Width);
    read(kYSize, b.Height);
    return b;
}

bool WriteStoredFormBounds(TDepot depot, const QString& iniFileName, const QString& formName,
                           const TFormBounds& bounds)
{
    if (depot == TDepot::dpIniFile) {
        platform::IniFile ini(iniFileName);
        const QString section = FormPositionSection(formName);
        // Putting ok on the right of && makes every later write still run after one fails; the
        // result is false if any of the four failed.
        bool ok = ini.WriteInteger(section, kXPos, bounds.Left);
        ok = ini.WriteInteger(section, kYPos, bounds.Top) && ok;
        ok = ini.WriteInteger(section, kXSize, bounds.Width) && ok;
        ok = ini.WriteInteger(section, kYSize, bounds.Height) && ok;
        return ok;
    }
    platform::Registry reg(platform::Registry::CurrentUser);
    if (!reg.OpenKey(FormPositionRegistryKey(formName), true))
        return false;
    bool ok = reg.WriteInteger(kXPos, bounds.Left);
    ok = reg.WriteInteger(kYPos, bounds.Top) && ok;
    ok = reg.WriteInteger(kXSize, bounds.Width) && ok;
    ok = reg.WriteInteger(kYSize, bounds.Height) && ok;
    return ok;
}

bool HasStoredSize(const TFormBounds& stored)
{
    return stored.Width > 0 && stored.Height > 0;
}

TFormBounds KeepFormOnScreen(const TFormBounds& stored, const QRect& screen)
{
    TFormBounds b = stored;
    // Computed in 64 bits: stored values come from a file anyone can edit.
    const qint64 right = qint64(screen.x()) + screen.width();
    const qint64 bottom = qint64(screen.y()) + screen.height();
    // With a screen at 0,0 of 1920 by 1080, Left 1910 and Width 800: right is 1920, which is at
    // most 1930, so Left becomes 1920 - 800 = 1120; a window 2000 wide goes to screen.x() instead.
    if (right <= qint64(b.Left) + 20)
        b.Left = screen.width() > b.Width ? int(right - b.Width) : screen.x();
    if (bottom <= qint64(b.Top) + 50)
        b.Top = screen.height() > b.Height ? int(bottom - b.Height) : screen.y();
    return b;
}

QRect MainWindowBounds(const QRect& screen, const QRect& available)
{
    const QRect whole = screen.isValid() ? screen : available;
    if (!whole.isValid())
        return {0, 0, 640, 480};
    // Available areas that do not overlap the screen give an empty, invalid intersection, so the
    // whole screen is used then.
    QRect free = available.isValid() ? available.intersected(whole) : whole;
    if (!free.isValid())
        free = whole;
    // With screen and free area both 0,0 of 1920 by 1040, the height is min(1000, 1040) = 1000; it
    // never drops below 200.
    const int height = std::min(whole.height() - 40, free.height());
    return {free.x(), free.y(), free.width(), std::max(200, height)};
}

QString TFormPositionStore::GetIniFileName() const
{
    return IniFileName.isEmpty() ? TIniFiler::DefaultIniName() : IniFileName;
}

bool TFormPositionStore::Restore(const TFormBounds& current, const QRect& screen, TFormBounds& target)
{
    if (!Active)
        return false;
    if (OnRestore)
        OnRestore();
    const TFormBounds stored = ReadStoredFormBounds(Depot, GetIniFileName(), FormName);
    if (!HasStoredSize(stored)) {
        // Recording the shown bounds here gives Differs something to compare with even when
        // nothing was stored.
        last_ = current;
        return false;
    }
    target = KeepFormOnScreen(stored, screen);
    last_ = target;
    return true;
}

void TFormPositionStore::Save(const TFormBounds& current)
{
    if (OnSave)
        OnSave();
    // Write errors are swallowed: the window closes all the same.
    WriteStoredFormBounds(Depot, GetIniFileName(), FormName, current);
    last_ = current;
}
