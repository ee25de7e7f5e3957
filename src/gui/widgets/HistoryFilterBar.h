#pragma once

#include "history/HistoryFilter.h"
#include "history/RecordRef.h"

#include <QObject>

class QComboBox;
class QLineEdit;
class QWidget;

// The history's filters, a row of host: a table with the key of one of
// its records ("Registro"), and a text anywhere in a change ("Texto").
// changed() is sent once a filter is confirmed (a table chosen, Enter or
// leaving a field), only when it differs from the one last sent.
class HistoryFilterBar : public QObject
{
    Q_OBJECT
public:
    HistoryFilterBar(QWidget *host, int top);

    HistoryFilter filter() const;
    // Every table, no text.
    void clear();
    // That record alone (a table's records alone for an empty key in a
    // table of many records).
    void showRecord(const RecordRef &record);

    QComboBox *tableList() const { return m_table; }
    QLineEdit *keyField() const { return m_key; }
    QLineEdit *textField() const { return m_text; }

Q_SIGNALS:
    void changed();

private:
    void confirm();
    void enableKey();

    QComboBox *m_table;
    QLineEdit *m_key;
    QLineEdit *m_text;
    HistoryFilter m_sent;
};
