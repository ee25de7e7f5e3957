/*
 * Reads the one-byte answers to DLE EOT 1 to 4 into a PrinterStatus and turns them into flags and
 * Spanish words. fromAnswers() filters the incoming bytes and keeps the answers in request order.
 * Once anything foreign shows up, addForeign() voids them all. Each flag reads one or two bits of
 * one answer, and fault(), words() and text() are built on those flags.
 */
#include "ticketprinter/PrinterStatus.h"

#include "messages/SpanishList.h"
#include "ticketprinter/EscPos.h"

#include <algorithm>

namespace {

// Every status byte has bit 1 and bit 4 set and bits 0 and 7 clear.
constexpr quint8 kFixedMask = 0x93;
// For example, 0x16 & 0x93 is 0x12, so it passes because bit 2 is free; 0x00 and 0x13 keep their
// own value under the mask, so both fail.
constexpr quint8 kFixedBits = 0x12;

// An answer that never came reads as a clear bit, so an unanswered request never raises a flag.
bool bit(const std::optional<quint8> &answer, int position)
{
    return answer && (*answer >> position & 1);
}

} // namespace

QByteArray PrinterStatus::request(int n)
{
    return EscPos::statusRequest(n);
}

bool PrinterStatus::isFlowControl(char byte)
{
    return byte == 0x11 || byte == 0x13;
}

PrinterStatus PrinterStatus::fromAnswers(QByteArrayView bytes, int requests)
{
    PrinterStatus status;
    int next = 0;
    qsizetype foreign = 0;
    for (const char byte : bytes) {
        if (isFlowControl(byte))
            continue;
        const auto value = quint8(byte);
        // Answers fill the slots in order and only up to the number of requests made. For example,
        // with requests 2 and the bytes 12 11 12 12 (hex), the XON is skipped, two answers are
        // kept and the last 12 counts as foreign, so addForeign() then voids both.
        if (next < qMin(requests, kRequests) && (value & kFixedMask) == kFixedBits)
            status.answers[size_t(next++)] = value;
        else
            ++foreign;
    }
    status.addForeign(foreign);
    return status;
}

void PrinterStatus::addForeign(qsizetype count)
{
    if (count <= 0)
        return;
    foreign += count;
    // Clearing every slot makes answered() false, so no flag is read from bytes that came from
    // something other than the printer.
    answers = {};
}

int PrinterStatus::count() const
{
    return int(
        std::count_if(answers.cbegin(), answers.cend(),
                      [](const std::optional<quint8> &answer) { return answer.has_value(); }));
}

bool PrinterStatus::answered() const
{
    // Only the first slot needs checking, because fromAnswers() fills the slots from the front.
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
    // Either bit 5 of the second answer, or both bits 5 and 6 of the roll sensor answer.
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
    // paperNearEnd() is left out, because a low roll still prints.
    return offline() || coverOpen() || paperOut() || cutterError() || unrecoverable();
}

QStringList PrinterStatus::words() const
{
    QStringList words;
    // Paper out takes the place of paper near end, so the two are never listed together.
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
    // Foreign bytes are checked before answered(), because addForeign() also leaves nothing
    // answered and the line would otherwise read as plain silence.
    if (foreign > 0)
        return QStringLiteral("la impresora no ha respondido a la petición de estado (DLE EOT): "
                              "lo que ha llegado por la conexión no es un estado (puede ser el "
                              "eco de la línea o lo que envía otro aparato)");
    if (!answered())
        return QStringLiteral("la impresora no ha respondido a la petición de estado (DLE EOT); "
                              "muchas no responden, y eso solo no es un error");
    const QStringList found = words();
    if (found.isEmpty())
        return QStringLiteral("correcto");
    return SpanishList::joined(found);
}
