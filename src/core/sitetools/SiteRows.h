#pragma once

#include "db/PreparedStatement.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QUtf8StringView>
#include <QVariant>
#include <QVariantList>

// The rows of one table of a site, packed into one buffer: a long printer
// list costs about its own bytes, not an allocation per value. Each value
// keeps the kind it was given (a number, a text, a typed null), so a row
// reads back as the same QVariants.
class SiteRows
{
public:
    qsizetype size() const { return m_starts.size(); }

    QVariantList at(qsizetype row) const;
    QVariant value(qsizetype row, qsizetype column) const;
    // As an export writes it; a text is valid until the rows change.
    PreparedStatement::Stored stored(qsizetype row, qsizetype column) const;

    // A row given value by value.
    void beginRow() { m_starts.append(m_bytes.size()); }
    void addNull(QMetaType type);
    void addInteger(qint64 number);
    void addText(QUtf8StringView text);
    // A value as a site's statement reads it; a null as Qt's SQLite driver
    // types it.
    void addStored(const PreparedStatement::Stored &value);

    // The row's values bound to the statement's parameters, in order.
    void bind(qsizetype row, PreparedStatement &statement) const;

    // Rows the same value for value.
    bool operator==(const SiteRows &other) const;

    // A hash of the row's values as texts, as QVariant::toString() reads
    // them, taken in the order of the columns given: rows whose values read
    // the same hash the same, whatever kinds hold them. Most values are
    // hashed from their bytes, with no QVariant made.
    size_t textHash(qsizetype row, const QList<qsizetype> &columns) const;

private:
    enum Tag : char { Null = 'n', Integer = 'i', Real = 'r', Utf8 = 't', Utf16 = 'u', Bytes = 'b' };

    // Where a value starts, its tag first.
    qsizetype offsetOf(qsizetype row, qsizetype column) const;
    qsizetype endOf(qsizetype row) const;
    qsizetype next(qsizetype offset) const;
    QVariant variantAt(qsizetype offset) const;
    size_t textHashAt(qsizetype offset) const;
    template <typename T> T read(qsizetype offset) const;
    template <typename T> void write(T value);
    void addBytes(Tag tag, const char *data, qsizetype size);
    void addReal(double number);
    void addUtf16(const QString &text);

    QByteArray m_bytes;
    QList<qsizetype> m_starts;
};
