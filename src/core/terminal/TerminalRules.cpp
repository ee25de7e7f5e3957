#include "terminal/TerminalRules.h"

#include "printers/PrinterCode.h"

bool TerminalRules::isTerminalCode(const QString &typed)
{
    return typed.size() == 1 && typed[0] >= QLatin1Char('1') && typed[0] <= QLatin1Char('9');
}

std::optional<qint16> TerminalRules::printerCode(const QString &typed)
{
    const std::optional<qint32> code = PrinterCode::parse(typed);
    if (!code || !PrinterCode::fitsNewPrinter(*code))
        return std::nullopt;
    return qint16(*code);
}

QString TerminalRules::cashPath(const QString &typed)
{
    const QString path = typed.endsWith(QLatin1Char('\\')) ? typed : typed + QLatin1Char('\\');
    return path.toUpper();
}
