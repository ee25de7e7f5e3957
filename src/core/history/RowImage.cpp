/*
 * Builds the SQL text the history uses for one settings table. The constructor reads the table's
 * column names in cid order, and hash() and blockSums() wrap rowid plus each quoted column in a
 * call to the connection's tpvconfig_huella or tpvconfig_bloques.
 */
#include "history/RowImage.h"

#include "db/Connection.h"
#include "history/HistorySql.h"
#include "tables/TableCatalogue.h"

RowImage::RowImage(Connection &connection, const QString &table) : m_table(table)
{
    // Named as the history's tables are, so that a trace of the statements
    // tells the history's from the settings' own.
    const QVariantList names = HistorySql::column(
        connection,
        QStringLiteral("SELECT name AS tpvconfig_columna FROM pragma_table_info(?) ORDER BY cid"),
        {table});
    for (const QVariant &name : names)
        m_columns << name.toString();
}

// Doubles each inner double quote: a"b becomes "a""b".
QString RowImage::quoted(const QString &name)
{
    QString text = name;
    return QLatin1Char('"') + text.replace(QLatin1Char('"'), QLatin1String("\"\"")) +
           QLatin1Char('"');
}

// Doubles each inner single quote: O'Neil becomes 'O''Neil'.
QString RowImage::literal(const QString &text)
{
    QString copy = text;
    return QLatin1Char('\'') + copy.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString RowImage::keyColumn(const QString &table)
{
    return TableCatalogue::keyColumn(table);
}

QString RowImage::hash() const
{
    return ofRowAndValues(QStringLiteral("tpvconfig_huella"));
}

QString RowImage::blockSums() const
{
    return ofRowAndValues(QStringLiteral("tpvconfig_bloques"));
}

// rowid goes first because tpvconfig_bloques needs an integer row number as its first value; the
// columns follow in cid order, e.g. tpvconfig_huella(rowid,"id","name").
QString RowImage::ofRowAndValues(const QString &function) const
{
    QStringList arguments{QStringLiteral("rowid")};
    for (const QString &column : m_columns)
        arguments << quoted(column);
    return function + QLatin1Char('(') + arguments.join(QLatin1Char(',')) + QLatin1Char(')');
}
