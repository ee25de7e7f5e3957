#include "db/ConnectionString.h"

#include <QStringList>

ConnectionString ConnectionString::parse(const QString &text)
{
    ConnectionString result;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        if (eq < 0)
            continue;
        result.m_values.insert(part.left(eq).trimmed().toLower(), part.mid(eq + 1).trimmed());
    }
    return result;
}

QString ConnectionString::value(const QString &key) const
{
    return m_values.value(key.toLower());
}
