/*
 * Turns a finished job's result into the Spanish message and the exit code. text() picks one
 * sentence per outcome, adds for a sent ticket what the status answers said, then appends the
 * hints, and exitCode() grades the same fields into 0, 1 or 2.
 */
#include "ticketprinter/PrinterJobResult.h"

namespace {

// Gives the count with its unit, singular only for exactly one: 1 gives "1 byte", while 0 and 2
// give "0 bytes" and "2 bytes".
QString bytes(qint64 count)
{
    return count == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(count);
}

} // namespace

QString PrinterJobResult::text() const
{
    QString text;
    switch (outcome) {
    case Outcome::CannotOpen:
        text = QStringLiteral("%1: no se ha podido abrir %2: %3.").arg(action, where, why);
        break;
    // Returns at once, so a cancelled job's message never carries the hints appended at the end.
    case Outcome::Cancelled:
        return QStringLiteral("%1 en %2 cancelada; enviados %3 de %4.")
            .arg(action, where, bytes(sent), bytes(total));
    case Outcome::Stalled:
        // The int is passed in an arg() of its own because the multi-argument arg() takes only
        // strings, which keeps the placeholders in order.
        text = QStringLiteral("%1: %2 está abierto, pero no ha tomado los datos en %3 s; enviados "
                              "%4 de %5.\nCompruebe que la impresora está encendida, en línea y "
                              "con papel, y el cable.")
                   .arg(action, where)
                   .arg(seconds)
                   .arg(bytes(sent), bytes(total));
        break;
    case Outcome::WentAway:
        text = QStringLiteral("%1: %2 se ha perdido durante el envío (%3); enviados %4 de %5.")
                   .arg(action, where, why, bytes(sent), bytes(total));
        break;
    case Outcome::Sent:
        text = QStringLiteral("%1: abierto %2.\nEnviados %3").arg(action, where, bytes(sent));
        if (statusBytes > 0)
            text += QStringLiteral(" (más %1 de peticiones de estado)").arg(bytes(statusBytes));
        // The system takes bytes a printer may never read: only its answer
        // after them says they reached it.
        if (statusWanted && !statusAsked)
            text += QStringLiteral(".\nEsta conexión no devuelve el estado de la impresora: no "
                                   "se sabe si ha recibido el ticket.");
        else if (statusAsked && !after.answered())
            text += QStringLiteral(", pero la impresora no ha confirmado que ha recibido el "
                                   "ticket.");
        else
            text += u'.';
        // A link without answers gets no status lines, only the sentence chosen above.
        if (!statusAsked)
            break;
        // When neither status answered, one line stands for both: after, unless only before saw
        // foreign bytes. For example, before.foreign 3 and after.foreign 0 shows before's text, so
        // the foreign-bytes explanation is not hidden behind a plain no-answer.
        if (!before.answered() && !after.answered())
            text += QStringLiteral("\nEstado: %1.")
                        .arg((after.foreign > 0 || before.foreign == 0 ? after : before).text());
        else
            text += QStringLiteral("\nEstado antes: %1.\nEstado después: %2.")
                        .arg(before.text(), after.text());
        // This is judged on the last status the printer gave: after when it answered, otherwise
        // before.
        if (lastStatus().fault())
            text += QStringLiteral("\nLa impresora indica un fallo: lo enviado no saldrá hasta "
                                   "que se corrija.");
        break;
    }
    for (const QString &hint : hints)
        text += u'\n' + hint;
    return text;
}

int PrinterJobResult::exitCode() const
{
    // Every outcome but Sent gives 2, whatever the status says.
    if (outcome != Outcome::Sent)
        return 2;
    // A fault counts only when the status was asked, so a sent job with an unknown status gives 0.
    return statusAsked && lastStatus().fault() ? 1 : 0;
}
