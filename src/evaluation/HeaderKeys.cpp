#include "evaluation/HeaderKeys.h"

#include "evaluation/ArchiveReader.h"
#include "evaluation/FieldShaping.h"

#include <algorithm>

namespace {

std::array<THeaderKey, HeaderKeyCount> GermanTable()
{
    return {{
        {QStringLiteral("DATERO"), QStringLiteral("Auslesung  "), false, false, 0},
        {QStringLiteral("Wert-Namen"), QStringLiteral("Wert-Namen"), false, false, 11},
        {QStringLiteral("Einheiten"), QStringLiteral("Einheiten"), false, false, 12},
        {QStringLiteral("INTERVAL"), QStringLiteral("Messperiode"), false, true, 7},
        {QStringLiteral("BEGINOFDAY"), QStringLiteral("Tagesbeginn"), false, true, 8},
        {QStringLiteral("CUSTNO"), QStringLiteral("Kunden-Nr."), true, true, 5},
        {QStringLiteral("CUSTNAME"), QStringLiteral("Kunden-Name"), true, false, 6},
        {QStringLiteral("METERNO"), QStringLiteral("Zähler-Nr."), true, true, 4},
        {QStringLiteral("METERLOCATION"), QStringLiteral("Meßstelle  "), true, false, 2},
        {QStringLiteral("MLDESCVV"), QStringLiteral("MST-VV     "), true, false, 3},
        {QStringLiteral("DEVNO"), QStringLiteral("Geräte-Nr."), true, true, 1},
        {QStringLiteral("ANALOGC"), QStringLiteral("Faktor"), false, false, 10},
        {QStringLiteral("CPVALUE"), QStringLiteral("Cp-Wert"), true, true, 9},
    }};
}

// The stored text never grows beyond a header value's length, except for the
// value-name and unit lists, which are kept whole.
constexpr int HeaderTextLength = 132;

// Puts text into a stored value, in the room the value already holds when
// it is its own: a scan stores the same values for thousands of files.
void StoreText(QString& stored, QStringView text)
{
    const QChar* own = stored.constData();
    if (text.data() >= own && text.data() < own + stored.capacity()) {
        stored = text.toString();
        return;
    }
    stored.resize(text.size());
    std::copy(text.begin(), text.end(), stored.data());
}

} // namespace

std::array<THeaderKey, HeaderKeyCount> HeaderKeyTable = GermanTable();

const std::array<QString, HeaderKeyCount> HeaderKeyEnglishCaptions = {
    QStringLiteral("readout date"), QStringLiteral("Wert-Namen"), QStringLiteral("units"),
    QStringLiteral("period"), QStringLiteral("begin of day"), QStringLiteral("customer no."),
    QStringLiteral("customer name"), QStringLiteral("meter no."), QStringLiteral("meter location"),
    QStringLiteral("mtr.loc.vv    "), QStringLiteral("device  "), QStringLiteral("factor"),
    QStringLiteral("cp value"),
};

const QString OverviewFileCaptionGerman = QStringLiteral("Datei         ");
const QString OverviewFileCaptionEnglish = QStringLiteral("file         ");

void ResetHeaderKeyTable()
{
    HeaderKeyTable = GermanTable();
}

void StoreHeaderValue(TEvaluationState& state, QStringView key, QStringView value)
{
    // The value is cut and loses its leading zeros as a view: the text is
    // made once, from what stays.
    for (int i = 0; i < GeneralHeaderCount; ++i) {
        const THeaderKey& entry = HeaderKeyTable[std::size_t(i)];
        if (key != entry.Key)
            continue;
        QStringView v = (i == hkValueNames || i == hkUnits) ? value : value.left(HeaderTextLength);
        if (entry.Numeric)
            v = v.mid(LeadingZeroCount(v));
        QString& stored = state.HeaderValues[std::size_t(i)];
        StoreText(stored, v);
        if (!entry.Numeric && state.Konvert)
            ConvertSpecialChars(stored);
        return;
    }

    // Per-channel keys: the key of the entry followed by the channel letter.
    // The key must be exactly one letter longer than the entry's key.
    const int channels = std::clamp(state.ChannelCount, 1, MaxChannels);
    const bool devNoPerChannel = state.Settings.GerKan && state.RVDevice == 1;
    for (int c = 0; c < channels; ++c) {
        const QChar letter = QChar(u'A' + c);
        for (int k = FirstChannelKey; k < HeaderKeyCount; ++k) {
            const THeaderKey& entry = HeaderKeyTable[std::size_t(k)];
            if (k == hkDevNo && !devNoPerChannel) {
                // Only the first device number of a file counts, and only for
                // channel 1.
                if (c != 0 || !state.ChannelValues[0][0].isEmpty())
                    continue;
            }
            if (key.size() != entry.Key.size() + 1 || key.back() != letter || !key.startsWith(entry.Key))
                continue;
            QStringView v = value.left(HeaderTextLength);
            if (entry.Numeric)
                v = v.mid(LeadingZeroCount(v));
            StoreText(state.ChannelValues[std::size_t(c)][std::size_t(k - FirstChannelKey)], v);
            return;
        }
    }
}

void ClearHeaderValues(TEvaluationState& state)
{
    // Emptied, keeping their room for the next file's values.
    for (QString& v : state.HeaderValues)
        v.truncate(0);
    const int channels = std::clamp(state.ChannelCount, 1, MaxChannels);
    for (int c = 0; c < channels; ++c)
        for (QString& v : state.ChannelValues[std::size_t(c)])
            v.truncate(0);
    if (state.DateLayoutPerFile)
        state.DateLayout.DayPos = 0;
}
