// An answer to the SQL server search as anyone on the network could send it.
// The names it yields go into the server field and from there into the
// connection string, so each must be a whole, printable name.
#include "discovery/SqlServerBrowser.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray datagram(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ok = true;
    const QStringList names = SqlServerBrowser::parseResponse(datagram, &ok);
    if (!ok && !names.isEmpty())
        std::abort();
    for (const QString &name : names) {
        if (name.isEmpty() || name.contains(QLatin1Char(';')))
            std::abort();
        for (const QChar c : name) {
            if (c.unicode() < 0x20 || c.unicode() > 0x7e)
                std::abort();
        }
    }
    return 0;
}
