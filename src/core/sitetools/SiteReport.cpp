/*
 * Checks a site's settings by reading the system database through the session's main connection
 * and, when the login named in con succeeds, the catalogue. check() runs the table checks in a
 * fixed order: con, printers, terminals, scales, proximity, the Cash link, then ports. Each check
 * records faults through error() and warning(). The terminal, scale and proximity checks also
 * claim ports in m_ports, so checkPorts() has to come last. A failed login or catalogue read goes
 * into m_skipped, which checkTerminals() reads to decide whether to compare terminals with the
 * catalogue; lines() then turns findings and skips into text followed by a summary.
 */
#include "sitetools/SiteReport.h"

#include "cashlink/CashPath.h"
#include "db/ColumnKind.h"
#include "db/Connection.h"
#include "db/DbError.h"
#include "db/DriveRoot.h"
#include "db/FirstRow.h"
#include "db/PreparedStatement.h"
#include "serial/SerialCodec.h"
#include "settings/ConnectionCause.h"
#include "settings/Session.h"
#include "sitetools/PortClaims.h"
#include "sitetools/SiteCatalogue.h"
#include "sitetools/ValueRules.h"
#include "tables/TableCatalogue.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalCatalogue.h"
#include "terminal/TerminalRecord.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

const QString kPconfig = QStringLiteral("pconfig");

// A null, or a text that reads as no number, converts to 0 and so counts as off.
bool yes(const QVariant &value)
{
    return value.toInt() != 0;
}

// Counts the rows of each key; the later ones are never read by the suite.
class Duplicates
{
public:
    // Every call counts, but only the first call for a key returns true. For "3", "3", "3" the
    // results are true, false, false, and repeated() later gives ("3", 3).
    bool isFirst(const QString &key) { return m_count[key]++ == 0; }
    // In the keys' text order.
    QList<QPair<QString, int>> repeated() const
    {
        QList<QPair<QString, int>> keys;
        for (auto it = m_count.cbegin(); it != m_count.cend(); ++it) {
            if (it.value() > 1)
                keys.append({it.key(), it.value()});
        }
        // Pairs sort by key first, and keys are unique, so this is text order: "10" comes before
        // "9".
        std::sort(keys.begin(), keys.end());
        return keys;
    }

private:
    QHash<QString, int> m_count;
};

// Where a column is, its name matched as the engine matches it: in any case.
qsizetype columnAt(const QStringList &columns, const QString &name)
{
    // Returns -1 when no column matches, and callers read -1 as absent.
    for (qsizetype c = 0; c < columns.size(); ++c) {
        if (columns.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
}

// The cause's sentence as a clause inside the report's line.
QString causeInLine(const DbError &error, const QString &server, const QString &catalogue,
                    const PlatformOptions &options)
{
    // The trailing period is dropped and the first letter lowered so the sentence reads as a
    // clause inside the parentheses of the skip line.
    QString cause = ConnectionCause::of(error, server, catalogue, options);
    if (cause.endsWith(QLatin1Char('.')))
        cause.chop(1);
    // This guard is needed because indexing the first character of an empty cause would be out of
    // range.
    if (!cause.isEmpty())
        cause[0] = cause[0].toLower();
    return cause;
}

} // namespace

SiteReport SiteReport::check(Session &session, const DriveRoot &root, Printers printers)
{
    SiteReport report;
    Connection &system = *session.main;
    const Recordset con = system.query(QStringLiteral("SELECT * FROM con"));
    // With no con row, no login is tried, so nothing is skipped here.
    if (con.atEnd()) {
        report.error(
            QStringLiteral("con"), {},
            QStringLiteral("no tiene filas: el programa no arranca sin el motor de datos"));
    } else {
        const std::optional<DbError> login = SiteCatalogue::logIn(session, con);
        if (login) {
            const DbError &error = *login;
            const QString &server = session.sqlServer;
            const QString &catalogue = session.sqlCatalogue;
            // A refused login gets its own sentence. Any other failure gets the cause as a clause.
            // In both texts %1 takes the catalogue and %2 the server.
            report.skip(error.condition() == DbCondition::LoginRefused
                            ? QStringLiteral("el servidor «%2» rechaza el inicio de sesión en el "
                                             "catálogo «%1»")
                                  .arg(catalogue, server)
                            : QStringLiteral("no se puede conectar con el catálogo «%1» del "
                                             "servidor «%2» (%3)")
                                  .arg(catalogue, server,
                                       causeInLine(error, server, catalogue, session.options())),
                        error);
        }
    }
    // Only con's current row is checked, and only when the table has one.
    if (!con.atEnd())
        report.checkValues(con, QStringLiteral("con"), {});
    // checkTerminals() depends on the skip recorded by the login above, and checkPorts() depends
    // on the ports claimed by the checks before it.
    report.checkPrinters(system, printers);
    report.checkTerminals(session, root);
    report.checkScales(system);
    report.checkProximity(system);
    report.checkCashLink(system, root);
    report.checkPorts();
    return report;
}

// simplified() folds newlines and tabs into single spaces.
void SiteReport::skip(const QString &why, const DbError &error)
{
    // The driver's words run over several lines, with tabs; one line here.
    m_skipped.append({why, error.engineText().simplified()});
}

void SiteReport::error(const QString &table, const QString &row, const QString &text)
{
    m_findings.append({Finding::Level::Error, table, row, text});
}

void SiteReport::warning(const QString &table, const QString &row, const QString &text)
{
    m_findings.append({Finding::Level::Warning, table, row, text});
}

bool SiteReport::hasErrors() const
{
    return std::any_of(m_findings.cbegin(), m_findings.cend(),
                       [](const Finding &f) { return f.level == Finding::Level::Error; });
}

// Each finding becomes a line such as "ERROR printer, impresora 5: text"; when the row is empty,
// the comma goes with it. Warnings are the findings left after the errors, since there are only
// two levels. For example, 1 error and 2 warnings give "Resumen: 1 error y 2 avisos.".
QStringList SiteReport::lines() const
{
    QStringList lines;
    int errors = 0;
    for (const Finding &finding : m_findings) {
        const bool isError = finding.level == Finding::Level::Error;
        errors += isError ? 1 : 0;
        lines << QStringLiteral("%1 %2%3: %4")
                     .arg(isError ? QStringLiteral("ERROR") : QStringLiteral("AVISO"),
                          finding.table,
                          finding.row.isEmpty() ? QString() : QStringLiteral(", ") + finding.row,
                          finding.text);
    }
    for (const Skipped &skipped : m_skipped) {
        lines << QStringLiteral("OMITIDO icierre y PerfilEnvio: %1; no se han comprobado los "
                                "terminales registrados ni los perfiles de envío")
                     .arg(skipped.why);
        // The driver's text gets a line of its own, but only when the driver gave any.
        if (!skipped.driverText.isEmpty())
            lines << QStringLiteral("  texto del controlador: %1").arg(skipped.driverText);
    }
    const qsizetype warnings = m_findings.size() - errors;
    QString summary = QStringLiteral("Resumen: %1 %2 y %3 %4")
                          .arg(errors)
                          .arg(errors == 1 ? QStringLiteral("error") : QStringLiteral("errores"))
                          .arg(warnings)
                          .arg(warnings == 1 ? QStringLiteral("aviso") : QStringLiteral("avisos"));
    // The note about skipped checks goes in before the closing period.
    if (!m_skipped.isEmpty())
        summary += QStringLiteral("; comprobaciones del catálogo omitidas");
    lines << summary + u'.';
    return lines;
}

// Only the reasons are returned, in the order they were recorded; the driver texts are left out.
QStringList SiteReport::skippedBecause() const
{
    QStringList why;
    for (const Skipped &skipped : m_skipped)
        why << skipped.why;
    return why;
}

// Adapts a recordset to the column-indexed form, reading each value by name from the current row.
void SiteReport::checkValues(const Recordset &row, const QString &table, const QString &name)
{
    const QStringList columns = row.columns();
    checkValues(
        columns, [&](qsizetype column) { return row.value(columns.at(column)); }, table, name);
}

void SiteReport::checkValues(const QStringList &columns,
                             const std::function<QVariant(qsizetype)> &valueAt,
                             const QString &table, const QString &name)
{
    // Lets a rule read another column of the same row by name, matched in any case; a column the
    // row lacks reads as an invalid QVariant.
    const ValueRules::RowValue value = [&](const QString &column) {
        const qsizetype at = columnAt(columns, column);
        return at >= 0 ? valueAt(at) : QVariant();
    };
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const QString &column = columns.at(c);
        const QVariant stored = valueAt(c);
        // Both checks run on each column, so a single value can give two errors.
        if (const auto why = ValueRules::problem(table, column, stored, value))
            error(table, name, *why);
        // What --import would refuse, so the site could not be moved.
        if (stored.typeId() == QMetaType::QString) {
            if (const auto why = ColumnKind::textProblem(stored.toString()))
                error(table, name, QStringLiteral("%1 %2").arg(column, *why));
        }
    }
}

void SiteReport::checkPrinters(Connection &system, Printers which)
{
    const QString table = QStringLiteral("printer");
    // The longest table by far: read straight from the engine, and only the
    // first row of each code made into values. The terminals' printers are
    // picked by the engine, compared as checkTerminals() compares them.
    const QStringList columns = system.columns(table);
    const QString key = TableCatalogue::keyColumn(table);
    const qsizetype codeAt = columnAt(columns, key);
    // For InUse, only the codes named in pconfig are read. The "+" strips affinity so the
    // comparison matches the one in checkTerminals(). Ordering by rowid makes the stored-first row
    // the one that is checked.
    PreparedStatement rows = system.prepare(
        QStringLiteral("SELECT * FROM %1 %2 ORDER BY rowid")
            .arg(table,
                 which == Printers::All
                     ? QString()
                     : QStringLiteral("WHERE %1 IN (SELECT +pconfCod FROM pconfig)").arg(key)));
    Duplicates codes;
    while (rows.fetch()) {
        // The missing key column is reported only once a row has been fetched.
        if (codeAt < 0)
            throw DbError(DbCondition::NoSuchField, QStringLiteral("Sin columna ") + key, table);
        const std::optional<qint64> number = rows.integer(int(codeAt));
        // An integer code is formatted as its number, and anything else is read as text. So the
        // integer 5 and the text "5" both give "5" and count as the same code.
        const QString code = number ? QString::number(*number) : rows.value(int(codeAt)).toString();
        // Later rows with a code are counted but not checked; the count feeds the warning after
        // the loop.
        if (!codes.isFirst(code))
            continue;
        checkValues(
            columns, [&rows](qsizetype column) { return rows.value(int(column)); }, table,
            QStringLiteral("impresora %1").arg(code));
    }
    for (const auto &[code, count] : codes.repeated())
        warning(table, QStringLiteral("impresora %1").arg(code),
                QStringLiteral("%1 filas con el mismo código; solo se usa la primera").arg(count));
}

void SiteReport::checkTerminals(Session &session, const DriveRoot &root)
{
    Connection &system = *session.main;
    QSet<qint64> profiles;
    QSet<QString> registered;
    // The catalogue checks run only when no skip has been recorded by the login in check().
    bool catalogue = m_skipped.isEmpty();
    const auto catalogueFailed = [&](const DbError &failure) {
        skip(QStringLiteral("el catálogo no responde"), failure);
        catalogue = false;
    };
    if (catalogue) {
        try {
            // Each read once: a site with many terminals must not cost a
            // round trip to the catalogue per terminal.
            const TerminalCatalogue read = SiteCatalogue::read(session);
            for (const SendingProfile &profile : read.profiles)
                profiles.insert(profile.number);
            registered = QSet<QString>(read.registered.keyBegin(), read.registered.keyEnd());
            // Set only on success, so catalogue() stays empty when the read throws.
            m_catalogue = read;
        } catch (const DbError &failure) {
            // The failure is recorded as a skip, and the checks that need no catalogue still run
            // below.
            catalogueFailed(failure);
        }
    }

    // The printers the terminals name that exist, found in one join that
    // reads printer once: a query per terminal would read all of it each
    // time. "+" leaves the code without a column's affinity, so it compares
    // as the value a query per terminal would have bound.
    QSet<QPair<int, QString>> existing;
    for (Recordset found =
             system.query(QStringLiteral("SELECT p.pconfCod FROM pconfig p JOIN printer r "
                                         "ON r.prnCod = +p.pconfCod"));
         !found.atEnd(); found.next()) {
        const QVariant printer = found.value(QStringLiteral("pconfCod"));
        // The key is the type id together with the text, so an integer 5 and a text "5" are
        // different entries. The lookup below builds its key from pconfig's own value in the same
        // way.
        existing.insert({printer.typeId(), printer.toString()});
    }

    const QString key = TableCatalogue::keyColumn(kPconfig);
    Duplicates terminals;
    for (Recordset row = FirstRow::inStoredOrder(system, kPconfig); !row.atEnd(); row.next()) {
        const auto value = [&row](const char *column) {
            return row.value(QString::fromLatin1(column));
        };
        const QString code = row.value(key).toString();
        // Only the first row of each code is checked and claims ports; the rest are counted.
        if (!terminals.isFirst(code))
            continue;
        const QString name = QStringLiteral("terminal %1").arg(code);
        m_ports.terminal(code, value("pconfCajon"), value("pconfCajPuerto"));

        // A terminal with no printer is only a warning, but naming a printer that is absent is an
        // error.
        if (const QVariant printer = value("pconfCod"); printer.isNull()) {
            warning(kPconfig, name, QStringLiteral("no tiene impresora"));
        } else if (!existing.contains({printer.typeId(), printer.toString()})) {
            error(kPconfig, name,
                  QStringLiteral("la impresora %1 no existe en printer").arg(printer.toString()));
        }

        checkValues(row, kPconfig, name);

        const QString cashPath = value("Cashruta").toString();
        // An enabled link with no path is an error. Any path that is given has its folder checked,
        // even when the link is off.
        if (yes(value("Cashconnect")) && cashPath.isEmpty())
            error(kPconfig, name, QStringLiteral("tiene el enlace Cash activado y no tiene ruta"));
        else if (!cashPath.isEmpty())
            checkFolder(kPconfig, name, cashPath, root);

        // Without the catalogue, the registration and profile checks are skipped for every
        // terminal.
        if (!catalogue)
            continue;
        // The code is trimmed before the lookup, so a code stored as "3 " matches a registered
        // "3".
        if (!registered.contains(code.trimmed()))
            error(kPconfig, name, QStringLiteral("no está registrado en icierre"));
        const qint64 profile = value("idperfil").toLongLong();
        // A profile of 0, which is also what a null reads as, means none and is not looked up.
        if (profile != 0 && !profiles.contains(profile))
            error(kPconfig, name,
                  QStringLiteral("el perfil de envío %1 no existe en PerfilEnvio").arg(profile));
    }
    for (const auto &[code, count] : terminals.repeated())
        warning(
            kPconfig, QStringLiteral("terminal %1").arg(code),
            QStringLiteral("%1 filas para el mismo terminal; solo se usa la primera").arg(count));
}

void SiteReport::checkScales(Connection &system)
{
    const QString table = QStringLiteral("bascula");
    const QString key = TableCatalogue::keyColumn(table);
    Duplicates scales;
    for (Recordset row = FirstRow::inStoredOrder(system, table); !row.atEnd(); row.next()) {
        const QString code = row.value(key).toString();
        if (!scales.isFirst(code))
            continue;
        // The port column's name comes from the scale table's serial codec, and only the first row
        // per code claims a port.
        m_ports.scale(code, row.value(SerialCodec(SerialTable::Scale).column(SerialSetting::Port)));
        checkValues(row, table, QStringLiteral("báscula %1").arg(code));
    }
    for (const auto &[code, count] : scales.repeated())
        warning(table, QStringLiteral("báscula %1").arg(code),
                QStringLiteral("%1 filas con el mismo código; solo se usa la primera").arg(count));
}

void SiteReport::checkProximity(Connection &system)
{
    const QString table = QStringLiteral("proximidad");
    int rows = 0;
    for (Recordset row = FirstRow::inStoredOrder(system, table); !row.atEnd(); row.next()) {
        // The first pass sees 0 and checks that row, while every later row is only counted: 3 rows
        // give one check and a warning saying 3.
        if (rows++ > 0)
            continue;
        m_ports.proximity(
            row.value(SerialCodec(SerialTable::Proximity).column(SerialSetting::Port)));
        checkValues(row, table, {});
    }
    if (rows > 1)
        warning(table, {}, QStringLiteral("%1 filas; solo se usa la primera").arg(rows));
}

void SiteReport::checkCashLink(Connection &system, const DriveRoot &root)
{
    const QString table = QStringLiteral("Cashconnect");
    // Only the first stored row is read, and a table with no rows gives no findings.
    Recordset row = FirstRow::inStoredOrder(system, table);
    if (row.atEnd())
        return;
    checkValues(row, table, {});
    const QString path = row.value(QStringLiteral("Rutafichero")).toString();
    if (!path.isEmpty())
        checkFolder(table, {}, path, root);
}

void SiteReport::checkFolder(const QString &table, const QString &row, const QString &path,
                             const DriveRoot &root)
{
    // A missing folder is only a warning, and is reported in the text that missingFolder()
    // returns.
    if (const auto missing = CashPath::missingFolder(path, root))
        warning(table, row, *missing);
}

void SiteReport::checkPorts()
{
    // The map is keyed by port number, so the errors come out in ascending order, one per port.
    const QMap<int, QString> shared = m_ports.conflicts();
    for (auto it = shared.cbegin(); it != shared.cend(); ++it)
        error(QStringLiteral("puertos"), QStringLiteral("COM %1").arg(it.key()), it.value());
}
