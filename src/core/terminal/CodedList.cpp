#include "terminal/CodedList.h"

CodedList::CodedList(QStringList entries, int firstCode)
    : m_entries(std::move(entries)), m_firstCode(firstCode)
{
}

const CodedList &CodedList::drawerKinds()
{
    static const CodedList list({QStringLiteral("0 - No hay"),
                                 QStringLiteral("1 - Conectado impresora"),
                                 QStringLiteral("2 - Conectado puerto serie")},
                                0);
    return list;
}

const CodedList &CodedList::drawerPorts()
{
    static const CodedList list(
        {QStringLiteral("com1"), QStringLiteral("com2"), QStringLiteral("com3"),
         QStringLiteral("com4"), QStringLiteral("com5"), QStringLiteral("com6"),
         QStringLiteral("com7"), QStringLiteral("com8"), QStringLiteral("com9")},
        1);
    return list;
}

const CodedList &CodedList::ticketLanguages()
{
    static const CodedList list({QStringLiteral("0 - Castellano"), QStringLiteral("1 - Català"),
                                 QStringLiteral("2 - Euskera"), QStringLiteral("3 - Galego")},
                                0);
    return list;
}

std::optional<int> CodedList::positionOf(const QVariant &stored) const
{
    if (stored.isNull())
        return std::nullopt;
    bool ok = false;
    const int position = stored.toString().trimmed().toInt(&ok) - m_firstCode;
    if (!ok || position < 0 || position >= m_entries.size())
        return std::nullopt;
    return position;
}

QString CodedList::codeAt(int position) const
{
    return QString::number(position + m_firstCode);
}
