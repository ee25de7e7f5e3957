#include "ticketprinter/PrinterStatus.h"

#include "messages/SpanishList.h"
#include "ticketprinter/EscPos.h"

namespace {

// Every status byte has bit 1 and bit 4 set and bits 0 and 7 clear.
constexpr quint8 kFixedMask = 0x93;
constexpr quint8 kFixedBits = 0x12;

bool bit(const std::optional<quint8> &answer, int position)
{
    return answer && (*answer >> position & 1);
}

} // namespace

QByteArray PrinterStatus::request()
{
    QByteArray bytes;
    for (int n = 1; n <= kRequests; ++n)
        bytes += EscPos::statusRequest(n);
    return bytes;
}

PrinterStatus PrinterStatus::fromBytes(QByteArrayView bytes)
{
    PrinterStatus status;
    int next = 0;
    for (const char byte : bytes) {
        const auto value = quint8(byte);
        if (next < kRequests && (value & kFixedMask) == kFixedBits)
            status.answers[next++] = value;
    }
    return status;
}

bool PrinterStatus::complete() const
{
    return answers.back().has_value();
}

bool PrinterStatus::answered() const
{
    return answers.front().has_value();
}

bool PrinterStatus::offline() const
{
    return bit(answers[0], 3);
}

bool PrinterStatus::coverOpen() const
{
    return bit(answers[1], 2);
}

bool PrinterStatus::paperOut() const
{
    return bit(answers[1], 5) || (bit(answers[3], 5) && bit(answers[3], 6));
}

bool PrinterStatus::paperNearEnd() const
{
    return bit(answers[3], 2) && bit(answers[3], 3);
}

bool PrinterStatus::cutterError() const
{
    return bit(answers[2], 3);
}

bool PrinterStatus::unrecoverable() const
{
    return bit(answers[2], 5);
}

bool PrinterStatus::fault() const
{
    return offline() || coverOpen() || paperOut() || cutterError() || unrecoverable();
}

QStringList PrinterStatus::words() const
{
    QStringList words;
    if (paperOut())
        words << QStringLiteral("sin papel");
    else if (paperNearEnd())
        words << QStringLiteral("papel casi agotado");
    if (coverOpen())
        words << QStringLiteral("tapa abierta");
    if (cutterError())
        words << QStringLiteral("error de la cuchilla");
    if (unrecoverable())
        words << QStringLiteral("error grave (apague y encienda la impresora)");
    if (offline())
        words << QStringLiteral("fuera de línea");
    return words;
}

QString PrinterStatus::text() const
{
    if (!answered())
        return QStringLiteral("la impresora no ha respondido a la petición de estado (DLE EOT); "
                              "muchas no responden, y eso solo no es un error");
    const QStringList found = words();
    if (found.isEmpty())
        return QStringLiteral("correcto");
    return SpanishList::joined(found);
}
