// The number-text routines and FormatByPicture: number texts as they come
// from archives and settings, pictures and values of any kind.
#include "FuzzSupport.h"

#include "base/ZT_Tools.h"
#include "evaluation/ArchiveReader.h"
#include "evaluation/FieldShaping.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

[[noreturn]] void Fail(const char* what, const QString& text)
{
    std::fprintf(stderr, "numbers: %s [%s]\n", what, qPrintable(text));
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    fuzzsupport::Input in(data, size);
    const uint8_t flags = in.Byte();
    DecimalComma = (flags & 1) != 0;
    const double value = in.Double();
    const QString picture = in.Text();
    const QString text = in.Text();

    const QString formatted = FormatByPicture(picture, value);
    if (formatted.size() > 21 && formatted.size() > picture.size())
        Fail("FormatByPicture answered more than its picture", formatted);
    FormatByPicture(picture, ParseRealDef(text));

    ParseRealDef(text);
    ParseIntDef(text);

    QString stripped = text;
    StripLeadingZeros(stripped);
    if (stripped.size() > text.size() || (!text.isEmpty() && stripped.isEmpty()))
        Fail("StripLeadingZeros lost the text", text);

    // The table text of a number field, and the table text of that text,
    // each within the room it is given.
    std::vector<char16_t> out(std::size_t(ShapedFieldCapacity(text.size())));
    const QString number(reinterpret_cast<const QChar*>(out.data()), FormatNumberText(text, out.data()));
    if (text.isEmpty() && !number.isEmpty())
        Fail("FormatNumberText filled an empty text", text);
    if (number.size() > std::max<qsizetype>(8, text.size() + 2))
        Fail("FormatNumberText answered more than its room", text);
    std::vector<char16_t> again(std::size_t(ShapedFieldCapacity(number.size())));
    FormatNumberText(number, again.data());

    QString converted = text;
    ConvertSpecialChars(converted);
    if (converted.size() != text.size())
        Fail("ConvertSpecialChars changed the length", text);
    return 0;
}
