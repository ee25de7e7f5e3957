#include "serial/ScaleCode.h"

#include <cmath>
#include <limits>

namespace ScaleCode {

std::optional<qint16> parse(const QString &text)
{
    bool numeric = false;
    // A Spanish keyboard types a comma for the decimals; the dot is taken too.
    // toDouble also takes "inf" and "nan", which no one means as a code.
    const double value = text.trimmed().replace(u',', u'.').toDouble(&numeric);
    if (!numeric || !std::isfinite(value))
        return std::nullopt;
    const double rounded = std::nearbyint(value); // the default mode: half to even
    if (rounded < std::numeric_limits<qint16>::min() ||
        rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

} // namespace ScaleCode
