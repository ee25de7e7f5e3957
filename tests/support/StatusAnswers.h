#pragma once

#include <QByteArray>

namespace StatusAnswers {

// A printer's answers to the DLE EOT n requests among bytes: the nth byte
// of status for each; nothing when status is empty.
QByteArray to(const QByteArray &bytes, const QByteArray &status);

} // namespace StatusAnswers
