/*
 * Turns the bytes sent to a ticket printer into readable entries. A known two-byte command with
 * its arguments becomes one entry, and every other byte builds text lines that end at a newline.
 * The command table is built once and shared by every call.
 */
#include "EscPosReader.h"

#include <QMap>

namespace EscPosReader {

QStringList read(const QByteArray &bytes)
{
    // The commands we know, by their lead bytes, with how many bytes of
    // arguments follow.
    static const QMap<QByteArray, QPair<QString, int>> commands{
        {QByteArray("\x1b@"), {QStringLiteral("ESC @"), 0}},
        {QByteArray("\x1bt"), {QStringLiteral("ESC t"), 1}},
        {QByteArray("\x1b"
                    "d"),
         {QStringLiteral("ESC d"), 1}},
        {QByteArray("\x1bp"), {QStringLiteral("ESC p"), 3}},
        {QByteArray("\x1dV"), {QStringLiteral("GS V"), 1}},
        {QByteArray("\x1cp"), {QStringLiteral("FS p"), 2}},
        {QByteArray("\x10\x04"), {QStringLiteral("DLE EOT"), 1}}};
    QStringList read;
    QString text;
    qsizetype i = 0;
    while (i < bytes.size()) {
        // Near the end this may be a single byte; it then matches no command and is read as text.
        const QByteArray lead = bytes.mid(i, 2);
        const auto command = commands.constFind(lead);
        // A command whose arguments would run past the end is not taken: a lone "\x1bt" reads as
        // the text "<1B>t".
        if (command != commands.cend() && i + 2 + command->second <= bytes.size()) {
            QString entry = command->first;
            for (int argument = 0; argument < command->second; ++argument)
                entry += u' ' + QString::number(quint8(bytes.at(i + 2 + argument)));
            // Text gathered so far is not flushed first, so "AB", ESC @, "C\n" gives "ESC @" and
            // then "ABC".
            read << entry;
            i += 2 + command->second;
            continue;
        }
        const auto byte = quint8(bytes.at(i++));
        if (byte == '\n') {
            read << text;
            text.clear();
        } else if (byte >= 0x20 && byte < 0x7f) {
            text += QLatin1Char(char(byte));
        } else {
            // Bytes outside printable ASCII, control bytes such as a carriage return included,
            // show as two upper-case hex digits: 0x0D gives "<0D>".
            text += QStringLiteral("<%1>").arg(byte, 2, 16, QChar(u'0')).toUpper();
        }
    }
    // A last line with no newline still counts; nothing is added when the bytes end right after a
    // newline.
    if (!text.isEmpty())
        read << text;
    return read;
}

} // namespace EscPosReader
