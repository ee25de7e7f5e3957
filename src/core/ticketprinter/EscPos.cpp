/*
 * Builds the raw ESC/POS byte sequences that the printer jobs send, each function returning a
 * fresh QByteArray. Text goes through pc858(), which keeps printable ASCII as it is and looks
 * every other character up in a table built once from kUpperHalf. A character that neither path
 * covers comes out as '?'.
 */
#include "ticketprinter/EscPos.h"

#include <QHash>

namespace {

constexpr char kEsc = 0x1b;
constexpr char kGs = 0x1d;
constexpr char kFs = 0x1c;
constexpr char kDle = 0x10;
constexpr char kEot = 0x04;

// The upper half of PC858, 0x80 to 0xFF.
constexpr char16_t kUpperHalf[128] = {
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç',      u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä',
    u'Å', u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û',      u'ù', u'ÿ', u'Ö', u'Ü', u'ø', u'£', u'Ø',
    u'×', u'ƒ', u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ',      u'ª', u'º', u'¿', u'®', u'¬', u'½', u'¼',
    u'¡', u'«', u'»', u'░', u'▒', u'▓', u'│', u'┤',      u'Á', u'Â', u'À', u'©', u'╣', u'║', u'╗',
    u'╝', u'¢', u'¥', u'┐', u'└', u'┴', u'┬', u'├',      u'─', u'┼', u'ã', u'Ã', u'╚', u'╔', u'╩',
    u'╦', u'╠', u'═', u'╬', u'¤', u'ð', u'Ð', u'Ê',      u'Ë', u'È', u'€', u'Í', u'Î', u'Ï', u'┘',
    u'┌', u'█', u'▄', u'¦', u'Ì', u'▀', u'Ó', u'ß',      u'Ô', u'Ò', u'õ', u'Õ', u'µ', u'þ', u'Þ',
    u'Ú', u'Û', u'Ù', u'ý', u'Ý', u'¯', u'´', u'\u00AD', u'±', u'‗', u'¾', u'¶', u'§', u'÷', u'¸',
    u'°', u'¨', u'·', u'¹', u'³', u'²', u'■', u'\u00A0'};

QByteArray bytes(std::initializer_list<char> list)
{
    return QByteArray(list.begin(), qsizetype(list.size()));
}

char pc858(char16_t character)
{
    // Built on first use from the 128 entries, mapping each character to 0x80 plus its index, so
    // the first entry becomes 0x80.
    static const QHash<char16_t, char> codes = [] {
        QHash<char16_t, char> table;
        for (int i = 0; i < 128; ++i)
            table.insert(kUpperHalf[i], char(0x80 + i));
        return table;
    }();
    // Only 0x20 to 0x7E pass through. A control character such as a tab or ESC goes to the table
    // lookup, finds nothing there and becomes '?'.
    if (character >= 0x20 && character < 0x7f)
        return char(character);
    return codes.value(character, '?');
}

} // namespace

namespace EscPos {

QByteArray initialise()
{
    return bytes({kEsc, '@'});
}

QByteArray selectCodePage()
{
    return bytes({kEsc, 't', char(kCodePage)});
}

QByteArray encode(QStringView text)
{
    QByteArray encoded;
    // One byte per UTF-16 unit, so the size is known in advance. A character outside the BMP
    // arrives as two surrogate units and gives two '?'.
    encoded.reserve(text.size());
    for (const QChar character : text)
        encoded += pc858(character.unicode());
    return encoded;
}

QByteArray line(QStringView text)
{
    return encode(text) + '\n';
}

QByteArray storedLogo()
{
    return bytes({kFs, 'p', 1, 0});
}

QByteArray feedAndCut()
{
    return bytes({kEsc, 'd', 4, kGs, 'V', 1});
}

QByteArray drawerPulse()
{
    return bytes({kEsc, 'p', 0, 25, char(250)});
}

QByteArray statusRequest(int n)
{
    return bytes({kDle, kEot, char(n)});
}

} // namespace EscPos
