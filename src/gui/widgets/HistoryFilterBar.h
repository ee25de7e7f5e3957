#pragma once

#include "historyreading/HistoryFilter.h"
#include "historyreading/RecordRef.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QWidget;

// The history's filters, two rows of host: a table with the key of one of
// its records ("Registro"), the days from and to ("Desde", "Hasta", as
// AAAA-MM-DD, like --since), and a text anywhere in a change ("Texto").
// changed() is sent once a filter is confirmed (a table chosen, Enter or
// leaving a field), only when it differs from the one last sent; a day that
// is no date is not a filter, and refused() says so once for what was typed.
class HistoryFilterBar : public QObject
{
    Q_OBJECT
public:
    HistoryFilterBar(QWidget *host, int top);

    HistoryFilter filter() const;
    // Every table, no days, no text.
    void clear();
    // That record alone (a table's records alone for an empty key in a
    // table of many records).
    void showRecord(const RecordRef &record);

    QComboBox *tableList() const { return m_table; }
    QLineEdit *keyField() const { return m_key; }
    QLineEdit *fromField() const { return m_from; }
    QLineEdit *toField() const { return m_to; }
    QLineEdit *textField() const { return m_text; }

Q_SIGNALS:
    void changed();
    // field holds a day that is no date; why, in the user's words.
    void refused(QLineEdit *field, const QString &why);

private:
    void confirm();
    void enableKey();
    // The field's day, or nothing when empty; false when it is no date.
    bool readDay(const QLineEdit *field, std::optional<QDate> *day) const;

    QComboBox *m_table;
    QLineEdit *m_key;
    QLineEdit *m_from;
    QLineEdit *m_to;
    QLineEdit *m_text;
    HistoryFilter m_sent;
    // The days last refused, so that leaving the field again (or the box
    // that says so taking the focus) does not say it twice.
    QString m_refused;
};
