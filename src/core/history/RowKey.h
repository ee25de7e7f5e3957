#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVariant>

// The key a row is known by in the history, as its entries and its state
// write it: the value of the table's key column as text, NULL and '' alike;
// "" for every row of the tables of one row.
class RowKey
{
public:
    // For the rows of table whose images stand for columns.
    RowKey(const QString &table, const QStringList &columns);

    // The key held in a row's image (RowCodec); "" when the image cannot be
    // read.
    QString of(QByteArrayView image) const;

    // Whether two images hold one key, told from their bytes without
    // making it text: false also where only the texts would tell.
    bool sameIn(QByteArrayView image, QByteArrayView other) const;

    static QString text(const QVariant &value);

private:
    qsizetype m_at = -1;
};
