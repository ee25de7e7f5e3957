#pragma once

#include "serial/SerialCodec.h"

#include <array>

class QComboBox;
class QWidget;

// The five serial parameter lists of a panel, each beside its label, one
// under the other. Pick-only: a list holds one of its entries or nothing.
class SerialLists
{
public:
    // prefix names the lists ("cmb" gives cmbCOM, cmbVel...); top is where
    // the first one stands in the panel, in twips.
    SerialLists(const QString &prefix, int top, QWidget *panel);

    QComboBox *list(SerialSetting setting) const { return m_lists[indexOf(setting)]; }

    // Empties every list and refills it with its entries, none chosen.
    void fill();
    SerialLine line() const;
    void choose(const SerialLine &line);

private:
    std::array<QComboBox *, kSerialSettings.size()> m_lists;
};
