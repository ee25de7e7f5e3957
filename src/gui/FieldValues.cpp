/*
 * Takes a snapshot of a list of controls, recording per control its kind, text, a kind-dependent
 * number and its enabled state. Snapshots are compared position by position, so two snapshots only
 * match when taken from the same controls in the same order. Differing sizes make the comparisons
 * return "not same", nothing or no lines. putValue writes one entry back; restore and
 * restoreEditsSince choose which entries go back. changesOver describes edits as caption lines.
 */
#include "gui/FieldValues.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

FieldValues FieldValues::of(const QList<QWidget *> &controls)
{
    FieldValues values;
    for (QWidget *control : controls) {
        // Each entry starts as Other with index -1, which also covers push buttons that are not
        // checkable.
        Entry entry{control, Kind::Other, {}, -1, control->isEnabled()};
        if (const auto *text = qobject_cast<const QLineEdit *>(control)) {
            entry.kind = Kind::Text;
            entry.text = text->text();
            // A code chosen from a list may be longer than what can be typed.
            entry.index = text->maxLength();
        } else if (const auto *list = qobject_cast<const QComboBox *>(control)) {
            entry.kind = Kind::List;
            entry.text = list->currentText();
            entry.index = list->currentIndex();
        } else if (const auto *box = qobject_cast<const QAbstractButton *>(control);
                   box && box->isCheckable()) {
            entry.kind = Kind::Check;
            entry.index = box->isChecked() ? 1 : 0;
        } else if (const auto *label = qobject_cast<const QLabel *>(control)) {
            entry.kind = Kind::Label;
            entry.text = label->text();
        }
        values.m_entries.push_back(std::move(entry));
    }
    return values;
}

// Only the first entry's kind is looked at: labels and Other never count as edited, and a list
// counts by its text, not its position.
bool FieldValues::edited(const Entry &mine, const Entry &theirs)
{
    return (mine.kind == Kind::Text && mine.text != theirs.text) ||
           (mine.kind == Kind::List && mine.text != theirs.text) ||
           (mine.kind == Kind::Check && mine.index != theirs.index);
}

bool FieldValues::sameEdits(const FieldValues &other) const
{
    if (m_entries.size() != other.m_entries.size())
        return false;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        // A different control at the same position counts as a difference, even with equal values.
        if (m_entries[i].control != other.m_entries[i].control ||
            edited(m_entries[i], other.m_entries[i]))
            return false;
    }
    return true;
}

void FieldValues::restoreEditsSince(const FieldValues &before) const
{
    // Snapshots of different sizes put nothing back.
    if (m_entries.size() != before.m_entries.size())
        return;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].control == before.m_entries[i].control &&
            edited(m_entries[i], before.m_entries[i]))
            putValue(m_entries[i]);
    }
}

QStringList FieldValues::changesOver(const FieldValues &before, const FieldValues &shown) const
{
    QStringList lines;
    if (m_entries.size() != before.m_entries.size() || m_entries.size() != shown.m_entries.size())
        return lines;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const Entry &mine = m_entries[i];
        // A field is listed only when its value differs from both before and shown. With before
        // "COM 3", this "COM 4" and shown "COM 3", it gives "Puerto: COM 3 → COM 4"; if shown
        // already reads "COM 4", it is skipped. Deleted controls are skipped.
        if (!mine.control || mine.control != before.m_entries[i].control ||
            mine.control != shown.m_entries[i].control || !edited(mine, before.m_entries[i]) ||
            !edited(mine, shown.m_entries[i]))
            continue;
        lines << QStringLiteral("%1: %2 → %3")
                     .arg(caption(mine.control), shownValue(shown.m_entries[i]), shownValue(mine));
    }
    return lines;
}

QString FieldValues::shownValue(const Entry &entry)
{
    if (entry.kind == Kind::Check)
        return entry.index == 1 ? QStringLiteral("sí") : QStringLiteral("no");
    // As the history shows a value that is not there.
    return entry.text.isEmpty() ? QStringLiteral("—") : entry.text;
}

// The caption comes from a direct-sibling label whose buddy is the control (the last match wins),
// then the button text, the accessible name, the object name. Mnemonic ampersands are removed and
// whitespace collapsed.
QString FieldValues::caption(const QWidget *control)
{
    QString text;
    if (const QWidget *host = control->parentWidget()) {
        for (const QLabel *label : host->findChildren<QLabel *>(Qt::FindDirectChildrenOnly)) {
            if (label->buddy() == control)
                text = label->text();
        }
    }
    if (const auto *box = qobject_cast<const QAbstractButton *>(control); text.isEmpty() && box)
        text = box->text();
    if (text.isEmpty())
        text = control->accessibleName();
    if (text.isEmpty())
        text = control->objectName();
    return text.remove(u'&').simplified();
}

void FieldValues::restore() const
{
    for (const Entry &entry : m_entries)
        putValue(entry);
    for (const Entry &entry : m_entries) {
        if (entry.control)
            entry.control->setEnabled(entry.enabled);
    }
}

void FieldValues::putValue(const Entry &entry)
{
    // A control deleted since the snapshot is skipped, because the QPointer is then null.
    if (!entry.control)
        return;
    switch (entry.kind) {
    case Kind::Text: {
        auto *text = static_cast<QLineEdit *>(entry.control.data());
        // The limit is set before the text, because setText cuts the text to the limit in force.
        text->setMaxLength(entry.index);
        text->setText(entry.text);
        break;
    }
    case Kind::List: {
        auto *list = static_cast<QComboBox *>(entry.control.data());
        // The list may have been refilled since; the entry's text decides.
        const bool samePlace = entry.index >= 0 && entry.index < list->count() &&
                               list->itemText(entry.index) == entry.text;
        list->setCurrentIndex(samePlace ? entry.index
                                        : (entry.index < 0 ? -1 : list->findText(entry.text)));
        break;
    }
    case Kind::Check:
        static_cast<QAbstractButton *>(entry.control.data())->setChecked(entry.index == 1);
        break;
    case Kind::Label:
        static_cast<QLabel *>(entry.control.data())->setText(entry.text);
        break;
    case Kind::Other:
        break;
    }
}
