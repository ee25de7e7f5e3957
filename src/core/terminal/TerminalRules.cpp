/*
 * Checks and normalizes what the panel's terminal fields accept, passing printer codes on to
 * PrinterCode and the cash folder to CashPath.
 */
#include "terminal/TerminalRules.h"

#include "cashlink/CashPath.h"
#include "printers/PrinterCode.h"

bool TerminalRules::isTerminalCode(const QString &typed)
{
    return typed.size() == 1 && typed[0] >= QLatin1Char('1') && typed[0] <= QLatin1Char('9');
}

std::optional<qint32> TerminalRules::printerCode(const QString &typed)
{
    return PrinterCode::parse(typed);
}

QString TerminalRules::cashPath(const QString &typed)
{
    // A backslash is added only when missing, so "C:\CAJA\" is not given a second one.
    const QString path = typed.endsWith(QLatin1Char('\\')) ? typed : typed + QLatin1Char('\\');
    return CashPath::upperCase(path);
}
