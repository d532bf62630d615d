#pragma once
// Who the program is, as its stores and files name it. Every floor that keys
// something by the program reads it here: the settings store of the main
// window, the language module and the report pages (the company part of
// "Software\Morvax\bin\valdran"), the sibling programs' machine keys, the
// creator of the documents it writes.
#include <QString>

// The company part of the program's registry keys.
inline QString ProgramCompany() { return QStringLiteral("Morvax"); }

// The program's name where no executable name is at hand.
inline QString ProgramName() { return QStringLiteral("valdran"); }
