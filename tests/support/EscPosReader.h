#pragma once

#include <QByteArray>
#include <QStringList>

// What a printer would make of the bytes it was sent, one entry per command
// or line: "ESC @", "ESC t 19", "DLE EOT 1", "GS V 1", and text lines as
// they are, each byte above 0x7F as <XX>: exact bytes that read like the
// ticket.
namespace EscPosReader {

QStringList read(const QByteArray &bytes);

} // namespace EscPosReader
