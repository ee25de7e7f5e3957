#pragma once

#include "db/Connection.h"

#include <QByteArray>
#include <QSqlQuery>
#include <QStringEncoder>
#include <QStringView>
#include <QUtf8StringView>
#include <QVariantList>
#include <optional>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;

// A statement prepared once and run many times with new values. Must not
// outlive its connection.
class PreparedStatement
{
public:
    PreparedStatement(QSqlQuery &&query, Connection::Engine engine);
    // On the system database the rows go straight to SQLite: QSqlQuery costs
    // several times the engine's own work per row, which a first start that
    // imports a long printer list would feel.
    static PreparedStatement onSqlite(const QSqlDatabase &database, const QString &sql);

    PreparedStatement(PreparedStatement &&other) noexcept;
    PreparedStatement &operator=(PreparedStatement &&) = delete;
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    ~PreparedStatement();

    void run(const QVariantList &values);

    // The bulk path: bind each value of a row (index from 0), then step.
    // Nothing is allocated per row on the system database.
    void bind(int index, qint64 value);
    void bind(int index, QStringView text);
    // Not copied: text must stay alive until step().
    void bind(int index, QUtf8StringView text);
    // Any other value, mapped as run() maps it.
    void bindValue(int index, const QVariant &value) { bindVariant(index, value); }
    // A value as SQLite itself hands it out, of the kind it is stored as;
    // the system database only.
    void bind(int index, sqlite3_value *value);
    void step();

    // Reading a long result: the first call runs the statement, each call
    // moves to the next row; false after the last, which readies the
    // statement to be run again. On the system database the values come
    // straight from SQLite, without a QVariant per value.
    bool fetch();
    // How many columns each row of the result has.
    int columnCount() const;
    // The column's whole number; nothing when it holds none (NULL, text).
    std::optional<qint64> integer(int column) const;
    // Null for NULL.
    QString text(int column) const;
    // Valid until the next fetch(); no data for NULL.
    QUtf8StringView utf8(int column) const;
    // The column's value of the kind it is stored as, read as Qt's driver
    // reads it: nothing for NULL; text that is valid UTF-8 as stored, valid
    // until the next fetch(); other text and blobs as the driver's QString.
    using Stored = std::variant<std::monostate, qint64, double, QUtf8StringView, QString>;
    Stored stored(int column) const;
    // The column's value as Qt's SQLite driver reads it, without the
    // driver's copy of every other column of the row.
    QVariant value(int column) const;
    // The column's value as SQLite hands it out, valid until the next
    // fetch(); the system database only.
    sqlite3_value *raw(int column) const;
    // A value Qt read, of the kind it was stored as.
    static Stored storedOf(const QVariant &value);

private:
    PreparedStatement(sqlite3 *database, sqlite3_stmt *statement, QString sql);

    void bindVariant(int index, const QVariant &value);
    void checkSqlite(int result) const;
    // A text column as SQLite gives it in UTF-16, whatever its bytes.
    QString utf16(int column) const;

    std::optional<QSqlQuery> m_query;
    Connection::Engine m_engine = Connection::Engine::Jet;
    sqlite3 *m_sqlite = nullptr;
    sqlite3_stmt *m_statement = nullptr;
    QString m_sql;
    // Text goes to SQLite as UTF-8 from buffers that live until the next row,
    // so it is neither copied again nor converted by the engine.
    std::vector<QByteArray> m_text;
    QStringEncoder m_utf8{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    bool m_fetching = false;
    // What utf8() hands out when the rows come through QSqlQuery.
    mutable QByteArray m_utf8Value;
};
