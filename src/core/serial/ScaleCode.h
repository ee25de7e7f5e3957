#pragma once

#include <QString>
#include <optional>

// A scale code as typed in the code field.
namespace ScaleCode {

// The code the text stands for: a number (sign, decimals, exponent and
// blanks around it allowed), rounded half to even, within the 16 bits the
// column has always held. Nothing for any other text.
std::optional<qint16> parse(const QString &text);

} // namespace ScaleCode
