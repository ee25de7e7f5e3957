#include "settings/Session.h"

#include "db/ConnectionStrings.h"

Session::Session(PlatformOptions options) : catalogue(options), m_options(std::move(options)) {}

Session::~Session() = default;

QString Session::letra(const QString &cod) const
{
    const auto lookup = Connection::open(ConnectionStrings::lookupDatabase(), m_options);
    const Recordset rows =
        lookup->query(QStringLiteral("SELECT * FROM talpiron WHERE cod = ?"), {cod});
    return rows.atEnd() ? QString() : rows.value(QStringLiteral("unidad")).toString();
}
