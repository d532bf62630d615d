#pragma once
// Font names as files and other programs know them.
//
// Qt names a family that more than one foundry offers with the foundry in
// brackets, "Nimbus Mono PS [urw]", and its font dialog hands that name on.
// fontconfig, LibreOffice and every word processor know the family alone,
// "Nimbus Mono PS"; a document naming the bracketed one gets a substitute of
// another kind (a proportional font for a fixed-pitch table, whose columns
// then no longer hold). Every font name written into a file (RTF, HTML, the
// INI file, a metafile, SVG) or handed to another program goes through
// FontFamilyName.
#include <QString>

#include <cstdint>

namespace platform {

// The family without its foundry, as Qt itself reads a name: the text before
// a '[' that a ']' follows, blanks trimmed. A name without a foundry comes
// back trimmed; a name that is nothing but a foundry comes back as it was.
QString FontFamilyName(const QString& name);

// The kind of a family, so a reader that lacks the font can substitute one of
// the same kind: fixed pitch when the font database says so (or the name does,
// for a font this machine lacks, such as "Courier New"), else serif or sans
// serif by the well-known names, else unknown.
enum class TFontKind : uint8_t { Unknown, Serif, Sans, Fixed };
TFontKind FontKindOf(const QString& name);

} // namespace platform
