/*
 * Holds the options and the connections for the main window, and looks up a drive letter in the
 * lookup database.
 */
#include "settings/Session.h"

#include "db/ConnectionStrings.h"

Session::Session(PlatformOptions options) : catalogue(options), m_options(std::move(options)) {}

Session::~Session() = default;

QString Session::letterOf(const QString &code) const
{
    // Each call opens its own connection to the lookup database, released when the call returns.
    const auto lookup = Connection::open(ConnectionStrings::lookupDatabase(), m_options);
    const Recordset rows =
        lookup->query(QStringLiteral("SELECT * FROM talpiron WHERE cod = ?"), {code});
    return rows.atEnd() ? QString() : rows.value(QStringLiteral("unidad")).toString();
}
