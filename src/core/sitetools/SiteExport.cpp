#include "sitetools/SiteExport.h"

#include "db/ColumnKind.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/PreparedStatement.h"
#include "db/Transaction.h"
#include "sitetools/SiteJsonWriter.h"
#include "sitetools/SiteSnapshot.h"

#include <QJsonValue>

namespace {

// Most stored texts are short and plain: those a text column surely takes
// are let through without being made into a QString to be checked.
bool surelyFits(const ColumnKind &kind, QUtf8StringView text)
{
    if (kind.type() != ColumnKind::Type::Text || text.size() > kind.length())
        return false;
    for (const char c : text) {
        const auto byte = uchar(c);
        // 0xc2 leads U+0080..U+00BF, where the C1 controls are.
        if ((byte < 0x20 && byte != '\t') || byte == 0x7f || byte == 0xc2)
            return false;
    }
    return true;
}

// Why the import would refuse a value, if it would.
std::optional<QString> refused(const ColumnKind &kind, const PreparedStatement::Stored &value)
{
    if (std::holds_alternative<std::monostate>(value))
        return std::nullopt;
    if (const auto *number = std::get_if<qint64>(&value))
        return kind.problem(QJsonValue(*number));
    if (const auto *number = std::get_if<double>(&value))
        return kind.problem(QJsonValue(*number));
    if (const auto *text = std::get_if<QUtf8StringView>(&value)) {
        if (surelyFits(kind, *text))
            return std::nullopt;
        return kind.problem(QJsonValue(QString::fromUtf8(text->data(), text->size())));
    }
    return kind.problem(QJsonValue(std::get<QString>(value)));
}

} // namespace

namespace SiteExport {

bool write(Connection &system, QIODevice &device, const Warn &warn, int *error)
{
    // One state of the site for all its tables, however long the reading.
    Transaction reading(system, Transaction::Mode::Read);
    SiteJsonWriter writer(device);
    for (const QString &name : SiteSnapshot::tableNames()) {
        const QStringList columns = system.columns(name);
        if (columns.isEmpty())
            throw DbError(DbCondition::TableMissing,
                          QStringLiteral("La tabla %1 no existe").arg(name));
        const QMap<QString, ColumnKind> kinds = SiteSnapshot::kindsOf(system, name);
        QList<ColumnKind> columnKinds;
        for (const QString &column : columns)
            columnKinds << kinds.value(column.toLower());
        writer.beginTable(name, columns);
        // Stored order, and the names are our own: the suite reads only the
        // first row of several tables.
        PreparedStatement rows =
            system.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(name));
        // A full disk ends the reading: nothing more would be written.
        for (qsizetype r = 0; !writer.failed() && rows.fetch(); ++r) {
            writer.beginRow();
            for (int c = 0; c < columns.size(); ++c) {
                const PreparedStatement::Stored value = rows.stored(c);
                writer.value(value);
                if (const auto why = refused(columnKinds.at(c), value))
                    warn(SiteSnapshot::valueProblem(name, r, columns.at(c), *why));
            }
        }
        writer.endTable();
    }
    reading.commit();
    const bool written = writer.finish();
    *error = writer.error();
    return written;
}

} // namespace SiteExport
