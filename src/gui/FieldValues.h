#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <vector>

class QWidget;

// What a set of controls shows, taken at one moment: the values a user can
// edit (texts, list choices, ticks), what labels say and which controls are
// enabled. Two takings tell whether anything was edited between them, and a
// taking can be put back.
class FieldValues
{
public:
    FieldValues() = default;
    static FieldValues of(const QList<QWidget *> &controls);

    // The editable values are the same; labels and enabling do not count.
    bool sameEdits(const FieldValues &other) const;
    // Values first, so that the panel's own reactions to them run, then the
    // enabling, so that what is put back is exactly what was taken.
    void restore() const;
    // Puts back only the values edited since before was taken, over what
    // the controls show now; enabling stays as it is.
    void restoreEditsSince(const FieldValues &before) const;
    // What putting back the edits since before would change in shown, a
    // taking of the same controls: one line a field, "Puerto: COM 3 → COM 4",
    // the field named by its label.
    QStringList changesOver(const FieldValues &before, const FieldValues &shown) const;

private:
    enum class Kind { Text, List, Check, Label, Other };
    struct Entry
    {
        QPointer<QWidget> control;
        Kind kind;
        QString text;
        // A list's choice, a tick (1 or 0), a text field's length limit.
        int index = -1;
        bool enabled = true;
    };

    static bool edited(const Entry &mine, const Entry &theirs);
    static QString shownValue(const Entry &entry);
    static QString caption(const QWidget *control);
    static void putValue(const Entry &entry);

    std::vector<Entry> m_entries;
};
