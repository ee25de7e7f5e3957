/*
 * Runs one prepared SQL statement, either through a QSqlQuery for any engine or directly on
 * SQLite's C API when built by onSqlite. Every method branches on whether a native statement
 * handle is held. Binding converts values the way the Qt driver would. step runs a statement
 * without reading rows, and fetch walks rows that the column readers then inspect. Native failures
 * are shaped into a QSqlError and passed through ErrorMapper as Jet statement errors. The native
 * statement is reset after each completed or failed run, so it can be run again.
 */
#include "db/PreparedStatement.h"

#include "db/ErrorMapper.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

// In the shape the Qt driver reports errors in, with the primary result code
// that ErrorMapper's table is written for, so that both read alike.
QSqlError sqliteError(sqlite3 *database, int result)
{
    // The code is masked to its low byte, so an extended code such as SQLITE_BUSY_SNAPSHOT (517)
    // is reported as SQLITE_BUSY (5).
    return QSqlError(QStringLiteral("Unable to execute statement"),
                     QString::fromUtf8(sqlite3_errmsg(database)), QSqlError::StatementError,
                     QString::number(result & 0xff));
}

// Whether SQLite's UTF-16 of these bytes would be the same characters:
// well-formed UTF-8 with no overlong form, surrogate or code point past
// U+10FFFF.
bool isValidUtf8(const uchar *p, const uchar *end)
{
    while (p != end) {
        const uchar lead = *p++;
        if (lead < 0x80)
            continue;
        int more = 0;
        uchar low = 0x80;
        uchar high = 0xbf;
        // Each lead byte sets how many continuation bytes follow and the range allowed for the
        // first one. C0, C1 and F5..FF fall to the else branch and are rejected.
        if (lead >= 0xc2 && lead <= 0xdf) {
            more = 1;
        } else if (lead >= 0xe0 && lead <= 0xef) {
            more = 2;
            // E0 needs A0..BF next, which rejects overlong three-byte forms. ED allows only
            // 80..9F, which keeps out the surrogates D800..DFFF.
            low = lead == 0xe0 ? 0xa0 : 0x80;
            high = lead == 0xed ? 0x9f : 0xbf;
        } else if (lead >= 0xf0 && lead <= 0xf4) {
            more = 3;
            // F0 needs 90..BF and F4 needs 80..8F, which keeps four-byte sequences between U+10000
            // and U+10FFFF.
            low = lead == 0xf0 ? 0x90 : 0x80;
            high = lead == 0xf4 ? 0x8f : 0xbf;
        } else {
            return false;
        }
        // A sequence cut short by the end of the buffer is invalid. The first continuation byte is
        // range-checked only once its presence is known.
        if (end - p < more || *p < low || *p > high)
            return false;
        // The remaining continuation bytes only need the 10xxxxxx pattern.
        for (++p, --more; more > 0; ++p, --more) {
            if ((*p & 0xc0) != 0x80)
                return false;
        }
    }
    return true;
}

} // namespace

PreparedStatement::PreparedStatement(QSqlQuery &&query, Connection::Engine engine)
    : m_query(std::move(query)), m_engine(engine)
{
}

// m_text holds one reusable UTF-8 buffer per parameter, because the QStringView bind hands SQLite
// its bytes without a copy.
PreparedStatement::PreparedStatement(sqlite3 *database, sqlite3_stmt *statement, QString sql)
    : m_sqlite(database), m_statement(statement), m_sql(std::move(sql)),
      m_text(std::size_t(sqlite3_bind_parameter_count(statement)))
{
}

PreparedStatement PreparedStatement::onSqlite(const QSqlDatabase &database, const QString &sql)
{
    // The Qt driver exposes its connection as a QVariant holding a sqlite3*. Any other type name
    // is treated like a closed connection.
    const QVariant handle = database.driver()->handle();
    sqlite3 *native = nullptr;
    if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
        native = *static_cast<sqlite3 *const *>(handle.constData());
    if (!native)
        throw DbError(DbCondition::Unreachable, QStringLiteral("La conexión no está abierta"), sql);
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt *statement = nullptr;
    // Only the first statement in sql is prepared, because no tail pointer is asked for.
    const int result =
        sqlite3_prepare_v2(native, text.constData(), int(text.size()), &statement, nullptr);
    if (result != SQLITE_OK)
        throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Statement,
                               sqliteError(native, result), sql);
    // The returned object owns statement and finalizes it in its destructor.
    return PreparedStatement(native, statement, sql);
}

// The moved-from object is left with null handles, so only one destructor finalizes the statement.
PreparedStatement::PreparedStatement(PreparedStatement &&other) noexcept
    : m_query(std::move(other.m_query)), m_engine(other.m_engine),
      m_sqlite(std::exchange(other.m_sqlite, nullptr)),
      m_statement(std::exchange(other.m_statement, nullptr)), m_sql(std::move(other.m_sql)),
      m_text(std::move(other.m_text)), m_fetching(other.m_fetching),
      m_utf8Value(std::move(other.m_utf8Value))
{
}

PreparedStatement::~PreparedStatement()
{
    if (m_statement)
        sqlite3_finalize(m_statement);
}

void PreparedStatement::run(const QVariantList &values)
{
    // Values bind by position from 0. Parameters past values.size() keep what was bound earlier,
    // because a reset does not clear bindings.
    for (qsizetype i = 0; i < values.size(); ++i)
        bindVariant(int(i), values.at(i));
    step();
}

// Values map to SQLite's types as the Qt driver maps them, a null string
// included, so that rows read back the same whichever way they were written.
void PreparedStatement::bindVariant(int index, const QVariant &value)
{
    if (!m_statement) {
        m_query->bindValue(index, value);
        return;
    }
    // SQLite numbers parameters from 1, while callers count from 0.
    const int parameter = index + 1;
    if (value.isNull()) {
        checkSqlite(sqlite3_bind_null(m_statement, parameter));
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
        // Bools and the listed integer widths all become a 64-bit integer, so true is stored as 1.
        bind(index, value.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        checkSqlite(sqlite3_bind_double(m_statement, parameter, value.toDouble()));
        return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        // SQLITE_TRANSIENT makes SQLite copy the bytes, because bytes is destroyed on return.
        checkSqlite(sqlite3_bind_blob64(m_statement, parameter, bytes.constData(),
                                        sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
        return;
    }
    default:
        // Any other type binds as its toString() text.
        bind(index, value.toString());
        return;
    }
}

void PreparedStatement::bind(int index, qint64 value)
{
    if (m_statement)
        checkSqlite(sqlite3_bind_int64(m_statement, index + 1, value));
    else
        m_query->bindValue(index, value);
}

void PreparedStatement::bind(int index, sqlite3_value *value)
{
    // A raw SQLite value has no QSqlQuery form, so the query path refuses it.
    if (!m_statement)
        throw DbError(DbCondition::Other, QStringLiteral("un valor de SQLite fuera de SQLite"),
                      m_sql);
    checkSqlite(sqlite3_bind_value(m_statement, index + 1, value));
}

void PreparedStatement::bind(int index, QStringView text)
{
    if (!m_statement) {
        m_query->bindValue(index, text.toString());
        return;
    }
    // Within the capacity left by the rows before, so no allocation.
    if (text.isNull()) {
        // A null view binds NULL. An empty, non-null view takes the text path and binds an empty
        // string.
        checkSqlite(sqlite3_bind_null(m_statement, index + 1));
        return;
    }
    QByteArray &buffer = m_text.at(std::size_t(index));
    // Three bytes per UTF-16 unit is the most UTF-8 needs. A BMP character takes at most 3 bytes,
    // and a surrogate pair has 6 bytes reserved but uses 4.
    buffer.resize(text.size() * 3);
    // The encoder writes in place and returns one past its last byte, so truncate trims the spare
    // room.
    char *end = m_utf8.appendToBuffer(buffer.data(), text);
    buffer.truncate(end - buffer.data());
    // With SQLITE_STATIC, SQLite does not copy the bytes. The buffer must stay unchanged until the
    // parameter is rebound, which is why each parameter has its own buffer.
    checkSqlite(sqlite3_bind_text64(m_statement, index + 1, buffer.constData(),
                                    sqlite3_uint64(buffer.size()), SQLITE_STATIC, SQLITE_UTF8));
}

void PreparedStatement::bind(int index, QUtf8StringView text)
{
    if (!m_statement) {
        m_query->bindValue(index, text.toString());
        return;
    }
    // A view with no data is a missing value; an empty one is an empty text.
    if (!text.data()) {
        checkSqlite(sqlite3_bind_null(m_statement, index + 1));
        return;
    }
    // This is also SQLITE_STATIC, so the caller's bytes must stay valid while the statement runs
    // with them.
    checkSqlite(sqlite3_bind_text64(m_statement, index + 1, text.data(),
                                    sqlite3_uint64(text.size()), SQLITE_STATIC, SQLITE_UTF8));
}

void PreparedStatement::step()
{
    if (!m_statement) {
        if (!m_query->exec())
            throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement, m_query->lastError(),
                                   m_query->lastQuery());
        return;
    }
    // The reset right after the first row discards any further rows, so step suits statements
    // whose rows are not read.
    const int result = sqlite3_step(m_statement);
    if (result == SQLITE_DONE || result == SQLITE_ROW) {
        sqlite3_reset(m_statement);
        return;
    }
    // Read before the reset; a failed statement left unreset would hold its
    // locks until it is run again or finalized.
    const QSqlError error = sqliteError(m_sqlite, result);
    sqlite3_reset(m_statement);
    throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Statement, error, m_sql);
}

bool PreparedStatement::fetch()
{
    if (!m_statement) {
        // The first fetch executes the query. m_fetching keeps later calls on next() until the
        // rows run out, and after that the next fetch runs the query again.
        if (!m_fetching) {
            if (!m_query->exec())
                throw ErrorMapper::map(m_engine, ErrorMapper::Phase::Statement,
                                       m_query->lastError(), m_query->lastQuery());
            m_fetching = true;
        }
        if (m_query->next())
            return true;
        m_fetching = false;
        return false;
    }
    const int result = sqlite3_step(m_statement);
    // A row leaves the statement positioned on it for the column readers. Only DONE or an error
    // resets it.
    if (result == SQLITE_ROW)
        return true;
    if (result == SQLITE_DONE) {
        sqlite3_reset(m_statement);
        return false;
    }
    const QSqlError error = sqliteError(m_sqlite, result);
    sqlite3_reset(m_statement);
    throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Statement, error, m_sql);
}

int PreparedStatement::columnCount() const
{
    if (!m_statement)
        return m_query->record().count();
    return sqlite3_column_count(m_statement);
}

std::optional<qint64> PreparedStatement::integer(int column) const
{
    if (!m_statement) {
        const QVariant value = m_query->value(column);
        bool ok = false;
        const qint64 number = value.toLongLong(&ok);
        // A null value may convert with ok set, so nulls are excluded explicitly.
        return ok && !value.isNull() ? std::optional<qint64>(number) : std::nullopt;
    }
    // Only a value stored as INTEGER counts. A REAL or a numeric text gives nullopt instead of a
    // conversion.
    if (sqlite3_column_type(m_statement, column) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(m_statement, column);
}

QString PreparedStatement::text(int column) const
{
    if (!m_statement)
        return m_query->value(column).toString();
    const QUtf8StringView value = utf8(column);
    // A missing data pointer means NULL and gives a null QString. An empty text gives an empty
    // one.
    return value.data() ? QString::fromUtf8(value.data(), value.size()) : QString();
}

QUtf8StringView PreparedStatement::utf8(int column) const
{
    if (!m_statement) {
        const QVariant value = m_query->value(column);
        if (value.isNull())
            return {};
        // The bytes are kept in m_utf8Value so the returned view stays valid until the next utf8
        // call.
        m_utf8Value = value.toString().toUtf8();
        return m_utf8Value;
    }
    const auto *data = reinterpret_cast<const char *>(sqlite3_column_text(m_statement, column));
    if (!data)
        return {};
    // The view points into SQLite's memory and is valid only until the statement steps, resets or
    // reads this column in another encoding.
    return QUtf8StringView(data, sqlite3_column_bytes(m_statement, column));
}

QVariant PreparedStatement::value(int column) const
{
    if (!m_statement)
        return m_query->value(column);
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        // NULL becomes a null variant typed as QString, not an invalid QVariant.
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return QByteArray(data, sqlite3_column_bytes(m_statement, column));
    }
    default:
        // Text is read as SQLite's own UTF-16 conversion, so bytes that are not valid UTF-8 are
        // converted by SQLite, not by QString.
        return utf16(column);
    }
}

QString PreparedStatement::utf16(int column) const
{
    // sqlite3_column_bytes16 counts bytes, so dividing by sizeof(QChar) gives UTF-16 units: 10
    // bytes make 5 units.
    return QString(static_cast<const QChar *>(sqlite3_column_text16(m_statement, column)),
                   sqlite3_column_bytes16(m_statement, column) / qsizetype(sizeof(QChar)));
}

PreparedStatement::Stored PreparedStatement::stored(int column) const
{
    // On the query path, storedOf classifies the QVariant the row already holds.
    if (!m_statement)
        return storedOf(m_query->value(column));
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return {};
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(m_statement, column));
    case SQLITE_FLOAT:
        return sqlite3_column_double(m_statement, column);
    case SQLITE_BLOB: {
        const auto *data = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        // A blob comes back as text decoded from its bytes as UTF-8, not as raw bytes.
        return QString::fromUtf8(data, sqlite3_column_bytes(m_statement, column));
    }
    default:
        break;
    }
    const QUtf8StringView text = utf8(column);
    const auto *bytes = reinterpret_cast<const uchar *>(text.data());
    // Valid UTF-8 is returned as a view into SQLite's buffer with no copy. Anything else goes
    // through SQLite's UTF-16 conversion, so the characters match what value() gives.
    if (isValidUtf8(bytes, bytes + text.size()))
        return text;
    return utf16(column);
}

PreparedStatement::Stored PreparedStatement::storedOf(const QVariant &value)
{
    // Null maps to the empty Stored, as SQLITE_NULL does on the native path.
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        // The listed integer types read as qint64. Any other type, bool included, is kept as its
        // text, so true becomes "true".
        return value.toLongLong();
    case QMetaType::Double:
        return value.toDouble();
    default:
        return value.toString();
    }
}

void PreparedStatement::checkSqlite(int result) const
{
    // Every native bind passes its result here, so a failed bind, such as an index out of range,
    // throws a mapped Jet error carrying the statement's SQL.
    if (result != SQLITE_OK)
        throw ErrorMapper::map(Connection::Engine::Jet, ErrorMapper::Phase::Statement,
                               sqliteError(m_sqlite, result), m_sql);
}

sqlite3_value *PreparedStatement::raw(int column) const
{
    // This is only meaningful on the native path. The value stays valid until this statement
    // steps, resets or is finalized, and bind(int, sqlite3_value *) can pass it to another
    // statement.
    return sqlite3_column_value(m_statement, column);
}
