#pragma once

#include "historyreading/RecordChange.h"

#include <QTreeWidget>

// The fields one change set changed, one line each: the record, the
// field's caption, its value before and after.
class ChangeFields : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ChangeFields(QWidget *parent);

    // more: records of the change set left out of changes.
    void showChanges(const QList<RecordChange> &changes, qint64 more);
    // The current line whole, however narrow its columns: "TPV 3: Nombre
    // del puerto: LPT1 → LPT2".
    QString currentLine() const;
};
