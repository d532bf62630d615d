#include "platform/FontNames.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <initializer_list>

namespace platform {

QString FontFamilyName(const QString& name)
{
    const qsizetype open = name.indexOf(QLatin1Char('['));
    const qsizetype close = name.lastIndexOf(QLatin1Char(']'));
    if (open < 0 || close < open)
        return name.trimmed();
    const QString family = name.left(open).trimmed();
    return family.isEmpty() ? name : family;
}

namespace {

bool NameHasAny(const QString& family, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (family.contains(QLatin1String(w), Qt::CaseInsensitive))
            return true;
    return false;
}

bool DatabaseSaysFixed(const QString& name)
{
    // The font database needs the application object of a GUI program; a
    // host without one (a command-line tool) goes by the name alone.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return false;
    return QFontDatabase::hasFamily(name) && QFontDatabase::isFixedPitch(name);
}

} // namespace

TFontKind FontKindOf(const QString& name)
{
    const QString family = FontFamilyName(name);
    if (DatabaseSaysFixed(name) || DatabaseSaysFixed(family)
        || NameHasAny(family, {"Mono", "Courier", "Console", "Consolas", "Typewriter", "Fixed", "Terminal"}))
        return TFontKind::Fixed;
    // "Sans" before "Serif": "Microsoft Sans Serif" is a sans serif.
    if (NameHasAny(family, {"Sans", "Arial", "Helvetica", "Verdana", "Tahoma", "Gothic", "Calibri", "Segoe"}))
        return TFontKind::Sans;
    if (NameHasAny(family, {"Serif", "Roman", "Times", "Georgia", "Garamond", "Bookman", "Palatino", "Century",
                            "Cambria", "Schoolbook"}))
        return TFontKind::Serif;
    return TFontKind::Unknown;
}

} // namespace platform
