/*
 * Backs the command-line checks of the serial devices. A probe reads the device's stored line
 * settings from the system database and turns them into a serial line through the matching codec.
 * It then listens on that line through a line test, writing progress to out and problems to err.
 * Anything that stops before the port is tried returns kNotTried; otherwise the test's own exit
 * code is returned.
 */
#include "serial/LineCommands.h"

#include "db/Connection.h"
#include "db/ConnectionStrings.h"
#include "db/DbError.h"
#include "messages/Printable.h"
#include "serial/LineTest.h"
#include "serial/ProximityStore.h"
#include "serial/ScaleCode.h"
#include "serial/ScaleStore.h"
#include "serial/SerialPorts.h"

#include <QTextStream>
#include <functional>

namespace {

// Exit code for every case where no port was tried: unreadable settings, no stored row, a value
// outside the list, or a bad scale code.
constexpr int kNotTried = 2;

// Reads the stored line and tries it; what cannot be read is not tried.
int probe(const PlatformOptions &options, LineTest::Device device, const QString &what,
          const std::function<std::optional<StoredRow>(Connection &)> &stored, QTextStream &out,
          QTextStream &err)
{
    std::optional<StoredRow> row;
    try {
        // The connection is held only inside the try, so it is out of scope before the port is
        // listened to.
        const auto system =
            Connection::open(ConnectionStrings::tpvDatabase(QStringLiteral("TLPNSYS")), options);
        row = stored(*system);
    } catch (const DbError &error) {
        err << QStringLiteral("tpvconfig: no se pueden leer los ajustes de %1: %2\n")
                   .arg(what, error.engineText());
        return kNotTried;
    }
    if (!row) {
        err << QStringLiteral("tpvconfig: %1 no tiene ajustes guardados; guárdelos antes en su "
                              "panel\n")
                   .arg(what);
        return kNotTried;
    }
    const SerialCodec codec(device == LineTest::Device::Scale ? SerialTable::Scale
                                                              : SerialTable::Proximity);
    const SerialLine line = codec.toLine(*row);
    if (const std::optional<SerialSetting> missing = line.firstMissing()) {
        // A value no entry stands for is never tried as some other entry.
        const QVariant value = row->value(codec.column(*missing));
        // A null column means the setting was never stored. Any other value is one the list has no
        // entry for, and it is shown escaped.
        if (value.isNull())
            err << QStringLiteral("tpvconfig: %1 no tiene guardados los cinco ajustes de su "
                                  "puerto serie\n")
                       .arg(what);
        else
            err << QStringLiteral("tpvconfig: %1 tiene guardado %2 = %3, que no está en la lista; "
                                  "no se puede probar con ese valor\n")
                       .arg(what, codec.column(*missing), Printable::escaped(value.toString()));
        return kNotTried;
    }
    LineTest test(device, line, options);
    // Said once the port is open: a port that cannot be opened is never
    // listened to.
    QObject::connect(&test, &LineTest::listening, &test, [&test, &out] {
        out << QStringLiteral("Escuchando %1 s por COM %2 (%3)...\n")
                   .arg(test.seconds())
                   .arg(test.com())
                   .arg(test.device());
        // Flushed so the line appears while the test waits, not after it ends.
        out.flush();
    });
    const LineTestResult result = test.run();
    out << result.text() << '\n';
    return result.exitCode();
}

} // namespace

namespace LineCommands {

int probeScale(const PlatformOptions &options, const QString &code, QTextStream &out,
               QTextStream &err)
{
    const std::optional<qint16> parsed = ScaleCode::parse(code);
    if (!parsed) {
        // A code that does not parse never opens the database.
        err << QStringLiteral("tpvconfig: código de báscula no válido: «%1»\n").arg(code);
        return kNotTried;
    }
    return probe(
        options, LineTest::Device::Scale, QStringLiteral("la báscula %1").arg(*parsed),
        [&](Connection &system) { return ScaleStore(system).find(*parsed); }, out, err);
}

int probeProximity(const PlatformOptions &options, QTextStream &out, QTextStream &err)
{
    return probe(
        options, LineTest::Device::ProximityReader, QStringLiteral("el lector de proximidad"),
        [](Connection &system) { return ProximityStore(system).load(); }, out, err);
}

int listPorts(const PlatformOptions &options, QTextStream &out)
{
    const QStringList lines = SerialPorts::describePresent(options);
    // Always exits with 0, even when there is no port to list.
    if (lines.isEmpty())
        out << QStringLiteral("Este equipo no tiene ningún puerto serie.\n");
    for (const QString &line : lines)
        out << line << '\n';
    return 0;
}

} // namespace LineCommands
