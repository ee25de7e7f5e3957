/*
 * Builds and drives one combo box per SerialSetting, each with its label, placed in twips one row
 * under the other. fill loads every list with SerialCodec's entries and chooses none. show puts a
 * StoredRow onto the lists through UnlistedEntry, which can show a value that no entry stands for.
 * toStored reads the lists back as table values through the codec. line reads them back as list
 * positions. Each of these indexes by indexOf(setting), so kFaces and m_lists follow the order of
 * kSerialSettings.
 */
#include "gui/SerialLists.h"

#include "gui/Twips.h"
#include "gui/UnlistedEntry.h"

#include <QComboBox>
#include <QLabel>

namespace {

// With top 840 the rows stand at 840, 1260, 1680, 2100 and 2520.
constexpr int kRowStep = 420;

struct ListFace
{
    const char *name;
    const char *label;
};

// Entries follow kSerialSettings' order. The object name is prefix plus name, so "cb" and "COM"
// give cbCOM.
constexpr std::array<ListFace, kSerialSettings.size()> kFaces{{
    {"COM", "Puerto"},
    {"Vel", "Velocidad"},
    {"NBits", "N. Bits"},
    {"Paridad", "Paridad"},
    {"BitsPar", "N. Bits parada"},
}};

} // namespace

SerialLists::SerialLists(SerialTable table, const QString &prefix, int top, QWidget *panel)
    : m_codec(table)
{
    for (const SerialSetting setting : kSerialSettings) {
        const ListFace &face = kFaces[indexOf(setting)];
        const int rowTop = top + indexOf(setting) * kRowStep;
        auto *list = new QComboBox(panel);
        list->setObjectName(prefix + QLatin1String(face.name));
        Twips::place(list, 1800, rowTop, 1800, 345);
        auto *label = new QLabel(QString::fromUtf8(face.label), panel);
        label->setBuddy(list);
        // The label is 30 twips lower and 30 shorter than its list (315 against 345).
        Twips::place(label, 240, rowTop + 30, 1500, 315);
        m_lists[indexOf(setting)] = list;
    }
}

void SerialLists::fill()
{
    for (const SerialSetting setting : kSerialSettings) {
        QComboBox *target = list(setting);
        target->clear();
        target->addItems(SerialCodec::entries(setting));
        // A list offers its entries; it chooses none of them by itself.
        target->setCurrentIndex(-1);
    }
}

void SerialLists::show(const StoredRow &stored)
{
    for (const SerialSetting setting : kSerialSettings) {
        // The value comes from the column the codec assigns to this setting; entryFor picks the
        // entry that stands for it.
        const QVariant value = stored.value(m_codec.column(setting));
        UnlistedEntry::show(list(setting), m_codec.entryFor(setting, value), value);
    }
}

std::optional<SerialSetting> SerialLists::firstMissing() const
{
    for (const SerialSetting setting : kSerialSettings) {
        if (list(setting)->currentIndex() < 0)
            return setting;
    }
    return std::nullopt;
}

StoredRow SerialLists::toStored() const
{
    StoredRow values;
    for (const SerialSetting setting : kSerialSettings) {
        const QComboBox *chosen = list(setting);
        // kept holds a value only when the list shows a stored value on an entry of its own. That
        // value goes back unchanged; otherwise the codec encodes the chosen index.
        const std::optional<QVariant> kept = UnlistedEntry::chosenStored(chosen);
        values.set(m_codec.column(setting),
                   kept ? *kept : m_codec.toStored(setting, chosen->currentIndex()));
    }
    return values;
}

SerialLine SerialLists::line() const
{
    SerialLine line;
    for (const SerialSetting setting : kSerialSettings)
        line[setting] = UnlistedEntry::position(list(setting));
    return line;
}
