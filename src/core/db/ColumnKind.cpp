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
    switch (m_type) {
    case Type::Text:
        if (!value.isString())
            return QStringLiteral("debe ser un texto");
        if (value.toString().size() > m_length)
            return QStringLiteral("tiene más de %1 caracteres").arg(m_length);
        return textProblem(value.toString());
    case Type::Integer:
    case Type::Bit: {
        const double number = value.toDouble(std::nan(""));
        if (!value.isDouble() || std::floor(number) != number)
            return QStringLiteral("debe ser un número entero");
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
    if (value.isNull())
        return QVariant(m_type == Type::Text ? QMetaType::fromType<QString>()
                                             : QMetaType::fromType<qint64>());
    if (m_type == Type::Text)
        return value.toString();
    return static_cast<qint64>(value.toDouble());
}
