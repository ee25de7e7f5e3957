#include "db/ColumnKind.h"

#include <QMetaType>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Jet's TEXT without a size holds 255 characters.
constexpr int kDefaultTextLength = 255;

} // namespace

// No column of the suite's tables holds a line break or any other control
// character; a tab may come from a pasted name. A lone surrogate is no
// character at all, and would be stored as bytes that are not UTF-8.
std::optional<QString> ColumnKind::textProblem(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return QStringLiteral("no es Unicode válido");
        if ((c.unicode() < 0x20 && c != u'\t') || (c.unicode() >= 0x7f && c.unicode() < 0xa0))
            return QStringLiteral("contiene el carácter de control \\x%1")
                .arg(uint(c.unicode()), 2, 16, QLatin1Char('0'));
    }
    return std::nullopt;
}

ColumnKind ColumnKind::fromDeclared(const QString &declared)
{
    ColumnKind kind;
    const QString upper = declared.trimmed().toUpper();
    if (upper == QLatin1String("BIT")) {
        kind.m_type = Type::Bit;
    } else if (upper.startsWith(QLatin1String("INT")) || upper == QLatin1String("LONG") ||
               upper == QLatin1String("SMALLINT")) {
        kind.m_type = Type::Integer;
    } else {
        kind.m_type = Type::Text;
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch match = size.match(upper);
        kind.m_length = match.hasMatch() ? match.captured(1).toInt() : kDefaultTextLength;
    }
    return kind;
}

std::optional<QString> ColumnKind::problem(const QJsonValue &value) const
{
    if (value.isNull())
        return std::nullopt;
    if (value.isDouble())
        return numberProblem(value.toDouble());
    if (value.isString())
        return textValueProblem(value.toString());
    return otherProblem();
}

std::optional<QString> ColumnKind::otherProblem() const
{
    return m_type == Type::Text ? QStringLiteral("debe ser un texto")
                                : QStringLiteral("debe ser un número entero");
}

std::optional<QString> ColumnKind::numberProblem(double number) const
{
    if (m_type == Type::Text || std::floor(number) != number)
        return otherProblem();
    if (m_type == Type::Bit && number != 0 && number != -1 && number != 1)
        return QStringLiteral("debe ser 0 o -1 (sí/no)");
    if (number < std::numeric_limits<qint32>::min() || number > std::numeric_limits<qint32>::max())
        return QStringLiteral("no cabe en un entero de 32 bits");
    return std::nullopt;
}

std::optional<QString> ColumnKind::textValueProblem(const QString &text) const
{
    if (m_type != Type::Text)
        return otherProblem();
    if (text.size() > m_length)
        return QStringLiteral("tiene más de %1 caracteres").arg(m_length);
    return textProblem(text);
}

// Valid UTF-8 holds no lone surrogate, so only DEL and the C1 controls need
// a look; raw C0 controls never get past the JSON reader. When one is there
// the decoded text says which, as it would for any other text.
std::optional<QString> ColumnKind::utf8Problem(QUtf8StringView text) const
{
    if (m_type != Type::Text)
        return otherProblem();
    qsizetype units = 0;
    bool control = false;
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar byte = bytes[i];
        if ((byte & 0xc0) != 0x80)
            units += byte >= 0xf0 ? 2 : 1;
        control =
            control || byte == 0x7f || (byte == 0xc2 && i + 1 < text.size() && bytes[i + 1] < 0xa0);
    }
    if (units > m_length)
        return QStringLiteral("tiene más de %1 caracteres").arg(m_length);
    return control ? textProblem(text.toString()) : std::nullopt;
}

QVariant ColumnKind::toStored(const QJsonValue &value) const
{
    if (value.isNull())
        return QVariant(m_type == Type::Text ? QMetaType::fromType<QString>()
                                             : QMetaType::fromType<qint64>());
    if (m_type == Type::Text)
        return value.toString();
    return static_cast<qint64>(value.toDouble());
}
