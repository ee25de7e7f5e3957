#include "sitetools/SiteRows.h"

#include <cstring>

template <typename T> T SiteRows::read(qsizetype offset) const
{
    T value;
    std::memcpy(&value, m_bytes.constData() + offset, sizeof(T));
    return value;
}

template <typename T> void SiteRows::write(T value)
{
    m_bytes.append(reinterpret_cast<const char *>(&value), sizeof(T));
}

void SiteRows::addBytes(Tag tag, const char *data, qsizetype size)
{
    m_bytes.append(char(tag));
    write(qint32(size));
    m_bytes.append(data, size);
}

void SiteRows::addNull(QMetaType type)
{
    m_bytes.append(char(Null));
    write(qint32(type.id()));
}

void SiteRows::addInteger(qint64 number)
{
    m_bytes.append(char(Integer));
    write(number);
}

void SiteRows::addText(QUtf8StringView text)
{
    addBytes(Utf8, text.data(), text.size());
}

void SiteRows::append(const QVariantList &row)
{
    beginRow();
    for (const QVariant &value : row) {
        if (value.isNull()) {
            addNull(value.metaType());
            continue;
        }
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
            addInteger(value.toLongLong());
            break;
        case QMetaType::Double:
            m_bytes.append(char(Real));
            write(value.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            addBytes(Bytes, bytes.constData(), bytes.size());
            break;
        }
        default: {
            // As UTF-16: a text read from a site may hold what UTF-8 cannot.
            const QString text = value.toString();
            addBytes(Utf16, reinterpret_cast<const char *>(text.constData()),
                     text.size() * qsizetype(sizeof(QChar)));
            break;
        }
        }
    }
}

qsizetype SiteRows::next(qsizetype offset) const
{
    switch (m_bytes.at(offset)) {
    case Null:
        return offset + 1 + qsizetype(sizeof(qint32));
    case Integer:
    case Real:
        return offset + 1 + qsizetype(sizeof(qint64));
    default:
        return offset + 1 + qsizetype(sizeof(qint32)) + read<qint32>(offset + 1);
    }
}

qsizetype SiteRows::offsetOf(qsizetype row, qsizetype column) const
{
    qsizetype offset = m_starts.at(row);
    for (qsizetype c = 0; c < column; ++c)
        offset = next(offset);
    return offset;
}

qsizetype SiteRows::endOf(qsizetype row) const
{
    return row + 1 < m_starts.size() ? m_starts.at(row + 1) : m_bytes.size();
}

QVariant SiteRows::variantAt(qsizetype offset) const
{
    const char *payload = m_bytes.constData() + offset + 1 + sizeof(qint32);
    switch (m_bytes.at(offset)) {
    case Null:
        return QVariant(QMetaType(read<qint32>(offset + 1)));
    case Integer:
        return read<qint64>(offset + 1);
    case Real:
        return read<double>(offset + 1);
    case Utf8:
        return QString::fromUtf8(payload, read<qint32>(offset + 1));
    case Bytes:
        return QByteArray(payload, read<qint32>(offset + 1));
    default:
        return QString(reinterpret_cast<const QChar *>(payload),
                       read<qint32>(offset + 1) / qsizetype(sizeof(QChar)));
    }
}

QVariantList SiteRows::at(qsizetype row) const
{
    QVariantList values;
    for (qsizetype offset = m_starts.at(row), end = endOf(row); offset < end; offset = next(offset))
        values << variantAt(offset);
    return values;
}

QVariant SiteRows::value(qsizetype row, qsizetype column) const
{
    return variantAt(offsetOf(row, column));
}

PreparedStatement::Stored SiteRows::stored(qsizetype row, qsizetype column) const
{
    const qsizetype offset = offsetOf(row, column);
    if (m_bytes.at(offset) == Utf8)
        return QUtf8StringView(m_bytes.constData() + offset + 1 + sizeof(qint32),
                               read<qint32>(offset + 1));
    return PreparedStatement::storedOf(variantAt(offset));
}

void SiteRows::bind(qsizetype row, PreparedStatement &statement) const
{
    int index = 0;
    for (qsizetype offset = m_starts.at(row), end = endOf(row); offset < end;
         offset = next(offset), ++index) {
        switch (m_bytes.at(offset)) {
        case Integer:
            statement.bind(index, read<qint64>(offset + 1));
            break;
        case Utf8:
            statement.bind(index, QUtf8StringView(m_bytes.constData() + offset + 1 + sizeof(qint32),
                                                  read<qint32>(offset + 1)));
            break;
        default:
            statement.bindValue(index, variantAt(offset));
            break;
        }
    }
}

bool SiteRows::operator==(const SiteRows &other) const
{
    if (size() != other.size())
        return false;
    if (m_bytes == other.m_bytes && m_starts == other.m_starts)
        return true;
    // The same values may come packed apart: a number read as an integer
    // on one side and as a real on the other.
    for (qsizetype r = 0; r < size(); ++r) {
        if (at(r) != other.at(r))
            return false;
    }
    return true;
}
