/*
 * Classifies a column by its declared type as Bit, Integer or Text. It then checks JSON values
 * against that kind, converts them for storage, and turns stored values back into JSON. Text
 * columns carry a maximum length taken from a parenthesised size, or 255 when none is given.
 */
#include "sitetools/ColumnKind.h"

#include <QMetaType>
#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace {

// Jet's TEXT without a size holds 255 characters.
constexpr int kDefaultTextLength = 255;

} // namespace

ColumnKind ColumnKind::fromDeclared(const QString &declared)
{
    ColumnKind kind;
    const QString upper = declared.trimmed().toUpper();
    // A type starting with INT also covers INTEGER. Any other declaration, including unlisted
    // numeric types, is treated as text.
    if (upper == QLatin1String("BIT")) {
        kind.m_type = Type::Bit;
    } else if (upper.startsWith(QLatin1String("INT")) || upper == QLatin1String("LONG") ||
               upper == QLatin1String("SMALLINT")) {
        kind.m_type = Type::Integer;
    } else {
        kind.m_type = Type::Text;
        // "VARCHAR(50)" gives 50; a plain "TEXT" gives the default 255.
        static const QRegularExpression size(QStringLiteral("\\(\\s*(\\d+)\\s*\\)"));
        const QRegularExpressionMatch match = size.match(upper);
        kind.m_length = match.hasMatch() ? match.captured(1).toInt() : kDefaultTextLength;
    }
    return kind;
}

std::optional<QString> ColumnKind::problem(const QJsonValue &value) const
{
    // Null is accepted for every kind.
    if (value.isNull())
        return std::nullopt;
    switch (m_type) {
    case Type::Text:
        if (!value.isString())
            return QStringLiteral("debe ser un texto");
        if (value.toString().size() > m_length)
            return QStringLiteral("tiene más de %1 caracteres").arg(m_length);
        return std::nullopt;
    case Type::Integer:
    case Type::Bit: {
        // A non-number reads as NaN and fails the integer test. Likewise, 2.5 fails because its
        // floor differs from it.
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || std::floor(number) != number)
            return QStringLiteral("debe ser un número entero");
        // A bit accepts 0, 1 or -1, so 2 fails here before the range check.
        if (m_type == Type::Bit && number != 0 && number != -1 && number != 1)
            return QStringLiteral("debe ser 0 o -1 (sí/no)");
        if (number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max())
            return QStringLiteral("no cabe en un entero de 32 bits");
        return std::nullopt;
    }
    }
    return std::nullopt;
}

QVariant ColumnKind::toStored(const QJsonValue &value) const
{
    // A null keeps its type: a QString for text, a qint64 otherwise.
    if (value.isNull())
        return QVariant(m_type == Type::Text ? QMetaType::fromType<QString>()
                                             : QMetaType::fromType<qint64>());
    if (m_type == Type::Text)
        return value.toString();
    // Truncates toward zero, so values should first pass problem().
    return static_cast<qint64>(value.toDouble());
}

QJsonValue ColumnKind::toJson(const QVariant &stored)
{
    if (stored.isNull())
        return QJsonValue::Null;
    // Integers go out as 64-bit, doubles as doubles, and every other type, bools included, as its
    // string form.
    switch (stored.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return stored.toLongLong();
    case QMetaType::Double:
        return stored.toDouble();
    default:
        return stored.toString();
    }
}
