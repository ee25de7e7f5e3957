/*
 * Reads and writes the con table of the system database through the session's settings connection.
 * At start-up, readEngine opens that connection, loads the engine type, server and catalogue into
 * the session and fills what the connection panel shows. ensureCatalogueColumn then adds a missing
 * catalogo column. Every schema change is preceded by a backup that is kept only once the change
 * commits. stored and store need the connection start-up opened and throw DbError without it. A
 * locked file ends the program after the user is told.
 */
#include "settings/ConnectionSettingsStore.h"

#include "copies/Backup.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "db/LockedDatabase.h"
#include "history/RecordedWrite.h"
#include "messages/MessagePath.h"
#include "settings/EngineType.h"
#include "settings/Session.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSettings, "tpv.settings", QtInfoMsg)

namespace {

// The catalogue other programs of the suite expect when none was given.
const QString kDefaultCatalogue = QStringLiteral("GHLR950");
// con holds texts, never NULL: the suite's other programs read an empty
// server or catalogue as '' and would trip over a NULL. A null QString binds
// as NULL, so every text goes through this.
QString storedText(const QString &text)
{
    // fromLatin1("", 0) gives an empty but non-null QString, which binds as '' instead of NULL.
    return text.isNull() ? QString::fromLatin1("", 0) : text;
}

const QString kTable = QStringLiteral("con");

const QString kUpgradeTitle = QStringLiteral("Actualización ") + QStringLiteral("talpiron Tpv");

} // namespace

ConnectionSettingsStore::ConnectionSettingsStore(Session &session, MessagePath &messages)
    : m_session(session), m_messages(messages)
{
}

Outcome ConnectionSettingsStore::readEngine(StoredConnection &shown)
{
    try {
        // The string is kept in the session before opening, so that endLocked can name the file if
        // the open throws.
        m_session.systemConnectionString =
            ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS"));
        m_session.settings =
            Connection::open(m_session.systemConnectionString, m_session.options());
        // Only the first row counts. An empty table ends the program just below.
        Recordset con = m_session.settings->query(QStringLiteral("SELECT * FROM con"));
        if (con.atEnd()) {
            m_messages.show(MessagePath::Icon::Information, QStringLiteral("Talpiron"),
                            QStringLiteral("No tiene definido el motor de datos"));
            return Outcome::EndProgram;
        }
        bool numeric = false;
        // ConTipo is read as trimmed text and then converted. Example: " 8 " gives 8, which
        // positionOfCode maps to 3. A non-numeric value leaves numeric false and yields no
        // position.
        const int code = con.value(QStringLiteral("Contipo")).toString().trimmed().toInt(&numeric);
        const auto position = numeric ? EngineType::positionOfCode(code) : std::nullopt;
        // An unknown code is logged and start-up goes on with listPosition -1, fields Untouched
        // and sqlEngine unchanged.
        if (!position) {
            qCWarning(lcSettings) << "con.ConTipo has no entry in the list:"
                                  << con.value(QStringLiteral("Contipo")).toString();
            return Outcome::Continue;
        }
        shown.listPosition = *position;
        // Code 0 reads neither server nor catalogue and leaves the panel's fields disabled.
        if (code == 0) {
            m_session.sqlEngine = false;
            shown.fields = StoredConnection::Fields::Disabled;
            return Outcome::Continue;
        }
        m_session.sqlEngine = true;
        m_session.sqlServer = con.value(QStringLiteral("ConServer")).toString();
        shown.server = m_session.sqlServer;
        shown.fields = StoredConnection::Fields::Filled;
        // Only a missing catalogue is an old version of the table; any other
        // missing column is a table we do not know how to mend.
        if (!con.hasColumn(QStringLiteral("catalogo")))
            return upgradeAndEnd();
        // Reached only for a non-zero code when the catalogo column is present.
        m_session.sqlCatalogue = con.value(QStringLiteral("catalogo")).toString();
        shown.catalogue = m_session.sqlCatalogue;
    } catch (const DbError &error) {
        qCWarning(lcSettings).noquote() << "reading con:" << error.describe();
        // Any error other than a lock keeps whatever this read had already set in the session and
        // in shown.
        if (error.condition() == DbCondition::Locked)
            return endLocked();
        // A missing or unreadable file: the main connection tries the same
        // file next and reports it.
    }
    return Outcome::Continue;
}

// Ends the program on every path. On success, the user is asked to start again with the upgraded
// table. On a failed upgrade, the user is told it failed. On a lock, the user is sent through
// endLocked.
Outcome ConnectionSettingsStore::upgradeAndEnd()
{
    try {
        addCatalogueColumn(kDefaultCatalogue);
    } catch (const DbError &error) {
        qCWarning(lcSettings).noquote() << "adding con.catalogo:" << error.describe();
        if (error.condition() == DbCondition::Locked)
            return endLocked();
        m_messages.show(MessagePath::Icon::Information, kUpgradeTitle,
                        QStringLiteral("No se ha podido actualizar la tabla de conexión (con). "
                                       "La Aplicación no puede continuar."));
        return Outcome::EndProgram;
    }
    // The settings connection is released before the closing message is shown.
    m_session.settings.reset();
    m_messages.show(
        MessagePath::Icon::Information, kUpgradeTitle,
        QStringLiteral("La aplicación se ha actualizado. Al pulsar el boton Aceptar saldrá de la "
                       "aplicación y cuando ") +
            QStringLiteral("vuelva a entrar los cambios ya estaran realizados y podrá seguir "
                           "trabajando."));
    return Outcome::EndProgram;
}

void ConnectionSettingsStore::addCatalogueColumn(const QString &value)
{
    // Precondition: m_session.settings is open. Both callers reach here only after it was opened.
    Connection &settings = *m_session.settings;
    // A schema change like the others: a copy first, kept once it is in.
    QString why;
    // make gives no copy on failure and fills why. No schema change is tried without a copy.
    const std::optional<QString> copy =
        Backup::make(settings, QStringLiteral("cambio de esquema (columna con.catalogo)"), &why);
    if (!copy)
        throw DbError(DbCondition::Other,
                      QStringLiteral("no se ha podido hacer la copia de seguridad: %1").arg(why));
    try {
        // commit is reached only when both statements have succeeded.
        RecordedWrite write(settings,
                            {ChangeKind::Start, QStringLiteral("inicio: columnas nuevas")}, kTable);
        settings.execute(QStringLiteral("ALTER TABLE con ADD COLUMN catalogo TEXT(20)"));
        // No WHERE clause, so every row gets the value. storedText turns a null value into ''.
        settings.execute(QStringLiteral("UPDATE con SET catalogo = ?"), {storedText(value)});
        write.commit();
    } catch (const DbError &) {
        // On any failure the copy is dropped and the error rethrown, leaving the caller to decide
        // whether to end.
        Backup::discard(*copy);
        throw;
    }
    Backup::keep(*copy);
}

Outcome ConnectionSettingsStore::endLocked()
{
    // The locked file is named by the system connection string.
    LockedDatabase::tell(m_messages, m_session.options(), m_session.systemConnectionString);
    return Outcome::EndProgram;
}

Outcome ConnectionSettingsStore::ensureCatalogueColumn()
{
    // Without a settings connection, readEngine could not open the file and there is nothing to
    // check.
    if (!m_session.settings)
        return Outcome::Continue;
    // The probe's rows are unused. It only fails with ColumnMissing when catalogo is absent.
    const QString probe = QStringLiteral("SELECT * FROM con where catalogo = '1'");
    try {
        try {
            m_session.settings->query(probe);
        } catch (const DbError &error) {
            if (error.condition() != DbCondition::ColumnMissing)
                throw;
            // An SQL engine gets the default catalogue. Otherwise the column is filled with ''
            // through storedText.
            addCatalogueColumn(m_session.sqlEngine ? kDefaultCatalogue : QString());
            // Probing again makes a column still missing after the change fail here, to be logged
            // below.
            m_session.settings->query(probe);
        }
    } catch (const DbError &error) {
        // Errors other than a lock are logged and start-up continues.
        qCWarning(lcSettings).noquote() << "checking con.catalogo:" << error.describe();
        if (error.condition() == DbCondition::Locked)
            return endLocked();
    }
    return Outcome::Continue;
}

Connection &ConnectionSettingsStore::openSettings() const
{
    if (!m_session.settings)
        throw DbError(DbCondition::Unreachable,
                      QStringLiteral("La conexión de ajustes no está abierta"));
    return *m_session.settings;
}

StoredConnection ConnectionSettingsStore::stored() const
{
    const Recordset con = openSettings().query(QStringLiteral("SELECT * FROM con"));
    StoredConnection stored;
    // An empty table gives the defaults: position -1, fields Untouched and empty texts.
    if (con.atEnd())
        return stored;
    stored.server = con.value(QStringLiteral("ConServer")).toString();
    if (con.hasColumn(QStringLiteral("catalogo")))
        stored.catalogue = con.value(QStringLiteral("catalogo")).toString();
    return stored;
}

void ConnectionSettingsStore::store(const QString &code, const QString &server,
                                    const QString &catalogue)
{
    Connection &settings = openSettings();
    RecordedWrite write(settings, ChangeOrigin::panel(QStringLiteral("Conexión: Siguiente")),
                        kTable);
    // No WHERE clause, so every row is overwritten. code is bound as given, without storedText.
    settings.execute(QStringLiteral("UPDATE con SET ConTipo = ?,ConServer=?,catalogo=?"),
                     {code, storedText(server), storedText(catalogue)});
    write.commit();
}
