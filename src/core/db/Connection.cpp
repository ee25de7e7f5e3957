#include "db/Connection.h"

#include "db/ConnectionString.h"
#include "db/DriveRoot.h"
#include "db/ErrorMapper.h"
#include "db/OdbcDriver.h"
#include "db/OpenDatabases.h"
#include "db/OwnedTemporary.h"
#include "db/PlatformOptions.h"
#include "db/PreparedStatement.h"
#include "db/SqliteFile.h"

#include <QAtomicInt>
#include <QLoggingCategory>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>

Q_LOGGING_CATEGORY(lcDb, "tpv.db", QtWarningMsg)

namespace {

QString nextConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tpv-%1").arg(counter.fetchAndAddRelaxed(1));
}

sqlite3 *nativeHandle(const QSqlDatabase &db)
{
    const QVariant handle = db.driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

// The local file opened.
QString openJet(QSqlDatabase &db, const ConnectionString &parts, const PlatformOptions &options)
{
    const QString windowsPath = parts.value(QStringLiteral("Data Source"));
    const auto local = DriveRoot(options.driveRoot).resolveExisting(windowsPath);
    if (!local)
        throw DbError(DbCondition::Unreachable,
                      QStringLiteral("No existe el fichero %1").arg(windowsPath));
    // What a copy or a restore killed before it ended left beside the file.
    OwnedTemporary::removeLeftovers(*local);
    // mode=rw: SQLite must never create a file that is not there.
    QUrl uri = QUrl::fromLocalFile(*local);
    uri.setQuery(QStringLiteral("mode=rw"));
    db.setDatabaseName(uri.toString(QUrl::FullyEncoded));
    // Another program of the suite may hold the file for a moment while it
    // saves; a statement waits that long before the file counts as locked.
    db.setConnectOptions(
        QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    if (!db.open())
        throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Opening,
                               db.lastError());
    // SQLite takes an empty file for an empty database and would create the
    // tables in a truncated copy; only a file that is already a database of
    // ours counts as reachable. Read through SQLite's own descriptor: this
    // process may hold the file open already (the settings connection beside
    // the main one), and closing any other descriptor of it would drop the
    // locks SQLite holds, letting other programs delete the -wal in use.
    sqlite3 *native = nativeHandle(db);
    if (!native || !SqliteFile::hasDatabaseHeader(native))
        throw DbError(DbCondition::Unreachable,
                      QStringLiteral("%1 no es una base de datos").arg(windowsPath));
    // A damaged file shows up on the first read.
    QSqlQuery check(db);
    if (!check.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
        throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Opening,
                               check.lastError());
    return *local;
}

void openSqlServer(QSqlDatabase &db, const ConnectionString &parts, const PlatformOptions &options)
{
    const QString driver = OdbcDriver::chosen(options);
    db.setDatabaseName(OdbcDriver::connectionString(driver, parts));
    db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1;SQL_ATTR_CONNECTION_TIMEOUT=%2")
                             .arg(options.loginTimeoutSeconds)
                             .arg(options.queryTimeoutSeconds));
    if (!db.open())
        throw ErrorMapper::map(Connection::Engine::SqlServer, ErrorMapper::Phase::Opening,
                               db.lastError());
}

} // namespace

Connection::Connection(QString name, Engine engine) : m_name(std::move(name)), m_engine(engine) {}

std::unique_ptr<Connection> Connection::open(const QString &connectionString,
                                             const PlatformOptions &options)
{
    const ConnectionString parts = ConnectionString::parse(connectionString);
    const QString provider = parts.value(QStringLiteral("Provider"));
    Engine engine;
    if (provider.startsWith(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive))
        engine = Engine::Jet;
    else if (provider.startsWith(QLatin1String("SQLNCLI"), Qt::CaseInsensitive))
        engine = Engine::SqlServer;
    else
        throw DbError(DbCondition::Unreachable,
                      QStringLiteral("Proveedor desconocido: %1").arg(provider));

    // Constructed first so its destructor removes the Qt connection on failure.
    std::unique_ptr<Connection> connection(new Connection(nextConnectionName(), engine));
    QSqlDatabase db = QSqlDatabase::addDatabase(engine == Engine::Jet ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QODBC"),
                                                connection->m_name);
    if (engine == Engine::Jet) {
        connection->m_file = openJet(db, parts, options);
        OpenDatabases::add(connection->m_file);
        connection->m_lockWaitMs = options.busyTimeoutMs;
    } else
        openSqlServer(db, parts, options);
    qCDebug(lcDb) << "opened" << connection->m_name << provider;
    return connection;
}

Connection::~Connection()
{
    // Qt's driver finalizes its own queries when it closes, not ours.
    m_reused.clear();
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        if (db.isOpen())
            db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
    if (!m_file.isEmpty())
        OpenDatabases::remove(m_file);
}

QSqlDatabase Connection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

QSqlQuery Connection::newQuery() const
{
    QSqlQuery query(database());
    query.setForwardOnly(true);
    return query;
}

namespace {

void runOn(QSqlQuery &query, Connection::Engine engine, const QString &sql,
           const QVariantList &values)
{
    bool ok;
    if (values.isEmpty()) {
        ok = query.exec(sql);
    } else {
        ok = query.prepare(sql);
        if (ok) {
            for (const QVariant &value : values)
                query.addBindValue(value);
            ok = query.exec();
        }
    }
    if (!ok)
        throw ErrorMapper::map(engine, ErrorMapper::Phase::Statement, query.lastError(), sql);
}

} // namespace

void Connection::execute(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = newQuery();
    runOn(query, m_engine, sql, values);
}

Recordset Connection::query(const QString &sql, const QVariantList &values)
{
    QSqlQuery query = newQuery();
    runOn(query, m_engine, sql, values);
    return Recordset(std::move(query));
}

PreparedStatement Connection::prepare(const QString &sql)
{
    if (m_engine == Engine::Jet)
        return PreparedStatement::onSqlite(database(), sql);
    QSqlQuery query = newQuery();
    if (!query.prepare(sql))
        throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement, query.lastError(), sql);
    return PreparedStatement(std::move(query), m_engine);
}

PreparedStatement &Connection::reused(const QString &sql)
{
    auto &statement = m_reused[sql];
    if (!statement)
        statement = std::make_unique<PreparedStatement>(prepare(sql));
    return *statement;
}

QStringList Connection::columns(const QString &table)
{
    QStringList names;
    if (m_engine == Engine::Jet) {
        // The table-valued form of PRAGMA table_info takes the name as a bound
        // value; the statement form would need it pasted in.
        for (Recordset rows = query(
                 QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
             !rows.atEnd(); rows.next())
            names << rows.value(QStringLiteral("name")).toString();
        return names;
    }
    const QSqlRecord record = database().record(table);
    for (int i = 0; i < record.count(); ++i)
        names << record.fieldName(i);
    return names;
}

void Connection::beginTransaction()
{
    QSqlDatabase db = database();
    if (!db.transaction())
        throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement, db.lastError(),
                               QStringLiteral("BEGIN"));
}

void Connection::beginWrite()
{
    if (m_engine != Engine::Jet) {
        beginTransaction();
        return;
    }
    execute(QStringLiteral("BEGIN IMMEDIATE"));
}

void Connection::commit()
{
    QSqlDatabase db = database();
    if (!db.commit())
        throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement, db.lastError(),
                               QStringLiteral("COMMIT"));
}

sqlite3 *Connection::sqliteHandle() const
{
    return m_engine == Engine::Jet ? nativeHandle(database()) : nullptr;
}

void Connection::rollback()
{
    QSqlDatabase db = database();
    // SQLite rolls back on its own after some failures (a full disk); there
    // is nothing left to undo then.
    if (sqlite3 *native = sqliteHandle(); native && sqlite3_get_autocommit(native))
        return;
    if (!db.rollback())
        qCWarning(lcDb) << "rollback failed:" << db.lastError().text();
}
