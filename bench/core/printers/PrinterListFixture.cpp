/*
 * Builds a fixed list text line by line in memory, then encodes it once to Windows-1252 bytes.
 * Every choice depends only on the line number, so the same arguments give the same bytes.
 */
#include "PrinterListFixture.h"

#include "printers/Windows1252.h"

#include <QString>
#include <iterator>

QByteArray PrinterListFixture::build(int lineCount, int rejectEvery)
{
    static const QString models[] = {
        QStringLiteral("Impresora térmica 80 mm"),
        QStringLiteral("Impresora de agujas 76 mm, cajón portamonedas"),
        QStringLiteral("  Ticket pequeño 58 mm"),
        QStringLiteral("Etiquetas | balanza con precio en €"),
    };

    QString text;
    text.reserve(qsizetype(lineCount) * 48);
    for (int i = 1; i <= lineCount; ++i) {
        if (i % 97 == 0) {
            text += QStringLiteral("\r\n");
        } else if (rejectEvery > 0 && i % rejectEvery == 0) {
            text += QStringLiteral("sin separadores %1\r\n").arg(i);
        } else {
            const QString &model = models[static_cast<std::size_t>(i) % std::size(models)];
            text += QStringLiteral("%1|%2 nº %3*%4\r\n").arg(i).arg(model).arg(i).arg(i % 10);
        }
    }
    return Windows1252::encode(text);
}
