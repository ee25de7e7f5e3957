#include "settings/EngineType.h"

namespace EngineType {

QStringList listEntries()
{
    return {QStringLiteral("0 - Access"), QStringLiteral("1 - SQL 2000"),
            QStringLiteral("2 - SQL 2005"), QStringLiteral("8 - SQL 2008")};
}

std::optional<int> positionOfCode(int code)
{
    const int position = code == 8 ? 3 : code;
    if (position < 0 || position >= listEntries().size())
        return std::nullopt;
    return position;
}

QString codeOfEntry(const QString &entry)
{
    return entry.left(1);
}

} // namespace EngineType
