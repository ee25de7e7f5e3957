#include "history/EntryBatch.h"

#include "history/RowCodec.h"
#include "history/Varint.h"

#include <algorithm>

namespace {

// Which sides an entry has, and whether its row was a repeated one.
enum Flag : quint8 { Before = 1, After = 2, Repeated = 4 };

// Column names hold no control characters the suite would write, and a
// list of them is shared by every row of its table.
constexpr char16_t kSeparator = u'\x1f';

class Reader
{
public:
    explicit Reader(QByteArrayView bytes) : m_bytes(bytes) {}

    bool atEnd() const { return m_at >= m_bytes.size(); }

    std::optional<quint8> byte()
    {
        if (atEnd())
            return std::nullopt;
        return quint8(m_bytes[m_at++]);
    }

    std::optional<quint64> number()
    {
        quint64 value = 0;
        if (!Varint::take(m_bytes, m_at, value))
            return std::nullopt;
        return value;
    }

    std::optional<QByteArrayView> bytes()
    {
        const std::optional<quint64> length = number();
        if (!length || *length > quint64(m_bytes.size() - m_at))
            return std::nullopt;
        const QByteArrayView taken = m_bytes.sliced(m_at, qsizetype(*length));
        m_at += qsizetype(*length);
        return taken;
    }

    std::optional<QString> text()
    {
        const std::optional<QByteArrayView> taken = bytes();
        if (!taken)
            return std::nullopt;
        QString text = QString::fromUtf8(*taken);
        // Never a null string: a key is bound as text, never as NULL.
        return text.isNull() ? QStringLiteral("") : text;
    }

    // A text written once and then named by its number.
    std::optional<QString> shared(QStringList &known)
    {
        const std::optional<quint64> at = number();
        if (!at || *at > quint64(known.size()))
            return std::nullopt;
        if (*at < quint64(known.size()))
            return known.at(qsizetype(*at));
        const std::optional<QString> added = text();
        if (added)
            known << *added;
        return added;
    }

private:
    QByteArrayView m_bytes;
    qsizetype m_at = 0;
};

std::optional<StoredRow> readRow(Reader &in, QStringList &columnLists, bool *readable)
{
    const std::optional<QString> columns = in.shared(columnLists);
    const std::optional<QByteArrayView> image = in.bytes();
    std::optional<QVariantList> values;
    if (columns && image)
        values = RowCodec::decode(*image);
    const QStringList names =
        columns && !columns->isEmpty() ? columns->split(kSeparator) : QStringList();
    if (!values || values->size() != names.size()) {
        *readable = false;
        return std::nullopt;
    }
    StoredRow row;
    for (qsizetype at = 0; at < names.size(); ++at)
        row.append(names.at(at), values->at(at));
    return row;
}

} // namespace

void EntryBatch::putText(const QString &text)
{
    // Keys are mostly digits: ASCII goes in as it is, with no copy made.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; })) {
        Varint::put(m_bytes, quint64(text.size()));
        for (const QChar c : text)
            m_bytes.append(char(c.unicode()));
        return;
    }
    const QByteArray bytes = text.toUtf8();
    Varint::put(m_bytes, quint64(bytes.size()));
    m_bytes.append(bytes);
}

void EntryBatch::putShared(QHash<QString, quint64> &known, const QString &text)
{
    const auto found = known.constFind(text);
    if (found != known.cend()) {
        Varint::put(m_bytes, *found);
        return;
    }
    const quint64 at = quint64(known.size());
    known.insert(text, at);
    Varint::put(m_bytes, at);
    putText(text);
}

void EntryBatch::putColumns(const QStringList &columns)
{
    // The rows of a table share their list: compared with the last one, it
    // is neither joined nor hashed again.
    if (m_lastColumns && columns == m_lastColumns->first) {
        Varint::put(m_bytes, m_lastColumns->second);
        return;
    }
    const QString joined = columns.join(kSeparator);
    putShared(m_columns, joined);
    m_lastColumns.emplace(columns, m_columns.value(joined));
}

void EntryBatch::putRow(const std::optional<EntryRow> &row)
{
    if (!row)
        return;
    putColumns(row->columns);
    Varint::put(m_bytes, quint64(row->image.size()));
    m_bytes.append(row->image);
}

void EntryBatch::add(const QString &table, const QString &key, qint64 row,
                     const std::optional<EntryRow> &before, const std::optional<EntryRow> &after,
                     bool repeated)
{
    // Entries come table after table: the last one's number is reused.
    if (m_lastTable && table == m_lastTable->first) {
        Varint::put(m_bytes, m_lastTable->second);
    } else {
        putShared(m_tables, table);
        m_lastTable.emplace(table, m_tables.value(table));
    }
    putText(key);
    Varint::put(m_bytes, Varint::zigzag(row));
    m_bytes.append(char((before ? Before : 0) | (after ? After : 0) | (repeated ? Repeated : 0)));
    putRow(before);
    putRow(after);
    ++m_count;
}

QByteArray EntryBatch::image() const
{
    // zlib's quickest level: on an import of 100,000 printers it takes a
    // fifth off the import's time, for a twentieth more bytes in the image.
    return qCompress(m_bytes, 1);
}

std::optional<std::vector<EntryBatch::Entry>> EntryBatch::read(QByteArrayView image)
{
    const QByteArray bytes = qUncompress(image.toByteArray());
    // A batch is never empty: nothing read is damage.
    if (bytes.isEmpty())
        return std::nullopt;
    Reader in(bytes);
    QStringList tables;
    QStringList columnLists;
    std::vector<Entry> entries;
    while (!in.atEnd()) {
        const std::optional<QString> table = in.shared(tables);
        const std::optional<QString> key = in.text();
        const std::optional<quint64> row = in.number();
        const std::optional<quint8> flags = in.byte();
        if (!table || !key || !row || !flags)
            return std::nullopt;
        Entry entry{*table, *key, Varint::unzigzag(*row), {}, {}, (*flags & Repeated) != 0};
        bool readable = true;
        if (*flags & Before)
            entry.before = readRow(in, columnLists, &readable);
        if (*flags & After)
            entry.after = readRow(in, columnLists, &readable);
        if (!readable)
            return std::nullopt;
        entries.push_back(std::move(entry));
    }
    return entries;
}

QByteArray EntryBatch::marksImage(const QMap<qint64, qint64> &marks)
{
    QByteArray image;
    for (auto mark = marks.cbegin(); mark != marks.cend(); ++mark) {
        Varint::put(image, quint64(mark.key()));
        Varint::put(image, quint64(mark.value()));
    }
    return image;
}

QMap<qint64, qint64> EntryBatch::marks(QByteArrayView image)
{
    QMap<qint64, qint64> marks;
    qsizetype at = 0;
    quint64 entry = 0;
    quint64 undo = 0;
    while (Varint::take(image, at, entry) && Varint::take(image, at, undo))
        marks.insert(qint64(entry), qint64(undo));
    return marks;
}
