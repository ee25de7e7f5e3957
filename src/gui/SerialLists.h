#pragma once

#include "serial/SerialCodec.h"

#include <array>
#include <optional>

class QComboBox;
class QWidget;

// The five serial parameter lists of a panel, each beside its label, one
// under the other. Pick-only: a list holds one of its entries, the entry of
// the stored value it was given when no entry stands for that (there only
// until the next fill), or nothing.
class SerialLists
{
public:
    // prefix names the lists ("cmb" gives cmbCOM, cmbVel...); top is where
    // the first one stands in the panel, in twips; table is where the lines
    // shown are stored.
    SerialLists(SerialTable table, const QString &prefix, int top, QWidget *panel);

    QComboBox *list(SerialSetting setting) const { return m_lists[indexOf(setting)]; }

    // Empties every list and refills it with its entries, none chosen.
    void fill();
    // Each list on the entry its stored value stands for, or on an entry of
    // the value's own; a Null chooses nothing.
    void show(const StoredRow &stored);
    // The first list with nothing chosen, in list order.
    std::optional<SerialSetting> firstMissing() const;
    // What a save writes: each list's entry encoded for the table, or a
    // stored value shown on an entry of its own, as it was. Every list must
    // have a choice.
    StoredRow toStored() const;
    // The entries chosen; a stored value no entry stands for counts as none,
    // since no line can be set up with it.
    SerialLine line() const;

private:
    SerialCodec m_codec;
    std::array<QComboBox *, kSerialSettings.size()> m_lists;
};
