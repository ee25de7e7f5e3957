#include "sitetools/ValueRules.h"

#include "printers/PrinterType.h"
#include "serial/SerialCodec.h"
#include "terminal/CodedList.h"
#include "terminal/TerminalRecord.h"

namespace {

bool is(const QString &name, const char *wanted)
{
    return name.compare(QLatin1String(wanted), Qt::CaseInsensitive) == 0;
}

std::optional<QString> outOf(const CodedList &list, const QVariant &value, const QString &what,
                             const QString &range)
{
    if (list.positionOf(value))
        return std::nullopt;
    return QStringLiteral("%1 %2 fuera de la lista (%3)")
        .arg(what, ValueRules::shown(value), range);
}

ValueRules::Rule serialRule(SerialTable table, const QString &column)
{
    const SerialCodec codec(table);
    for (const SerialSetting setting : kSerialSettings) {
        if (is(column, codec.column(setting).toLatin1().constData()))
            return [codec, setting](const QVariant &value,
                                    const ValueRules::RowValue &) -> std::optional<QString> {
                if (codec.entryFor(setting, value) >= 0)
                    return std::nullopt;
                return QStringLiteral("%1 %2 fuera de la lista")
                    .arg(codec.column(setting), ValueRules::shown(value));
            };
    }
    return {};
}

// The yes/no columns of pconfig: the panels store -1 and 0; 1 is what
// other programs write for yes.
bool isFlag(const QString &column)
{
    for (const char *flag : {"pconflogo", "pconfsiempre", "Enviarsp", "Suprcargos", "agruparcargos",
                             "Enviosp", "Proximidad", "Cashconnect"}) {
        if (is(column, flag))
            return true;
    }
    return false;
}

} // namespace

namespace ValueRules {

QString shown(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("vacío") : u'«' + value.toString() + u'»';
}

Rule ruleFor(const QString &table, const QString &column)
{
    if (is(table, "printer")) {
        if (!is(column, "prnTipo"))
            return {};
        return [](const QVariant &value, const RowValue &) -> std::optional<QString> {
            if (PrinterType::position(value.toString()))
                return std::nullopt;
            return QStringLiteral("tipo %1 fuera de la lista (0, 1 o 2)").arg(shown(value));
        };
    }
    if (is(table, "pconfig")) {
        if (is(column, "pconfCajon"))
            return [](const QVariant &value, const RowValue &) {
                return outOf(CodedList::drawerKinds(), value, QStringLiteral("tipo de cajón"),
                             QStringLiteral("0, 1 o 2"));
            };
        if (is(column, "pconfCajPuerto"))
            return [](const QVariant &value, const RowValue &row) -> std::optional<QString> {
                const std::optional<int> kind =
                    CodedList::drawerKinds().positionOf(row(QStringLiteral("pconfCajon")));
                if (kind.value_or(0) < TerminalRecord::kSerialPortDrawer)
                    return std::nullopt;
                return outOf(CodedList::drawerPorts(), value, QStringLiteral("puerto del cajón"),
                             QStringLiteral("1 a 9"));
            };
        if (is(column, "pconfidioma"))
            return [](const QVariant &value, const RowValue &) {
                return outOf(CodedList::ticketLanguages(), value,
                             QStringLiteral("idioma del ticket"), QStringLiteral("0 a 3"));
            };
        if (isFlag(column))
            return [column](const QVariant &value, const RowValue &) -> std::optional<QString> {
                if (value.isNull())
                    return std::nullopt;
                bool number = false;
                const int flag = value.toString().toInt(&number);
                if (number && flag >= -1 && flag <= 1)
                    return std::nullopt;
                return QStringLiteral("%1 %2 no es sí (-1) ni no (0)").arg(column, shown(value));
            };
        return {};
    }
    if (is(table, "bascula"))
        return serialRule(SerialTable::Scale, column);
    if (is(table, "proximidad"))
        return serialRule(SerialTable::Proximity, column);
    return {};
}

std::optional<QString> problem(const QString &table, const QString &column, const QVariant &value,
                               const RowValue &row)
{
    const Rule rule = ruleFor(table, column);
    return rule ? rule(value, row) : std::nullopt;
}

} // namespace ValueRules
