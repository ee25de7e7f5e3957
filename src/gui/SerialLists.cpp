#include "gui/SerialLists.h"

#include "gui/Twips.h"

#include <QComboBox>
#include <QLabel>

namespace {

constexpr int kRowStep = 420;

struct ListFace
{
    const char *name;
    const char *label;
};

constexpr std::array<ListFace, kSerialSettings.size()> kFaces{{
    {"COM", "Puerto"},
    {"Vel", "Velocidad"},
    {"NBits", "N. Bits"},
    {"Paridad", "Paridad"},
    {"BitsPar", "N. Bits parada"},
}};

} // namespace

SerialLists::SerialLists(const QString &prefix, int top, QWidget *panel)
{
    for (const SerialSetting setting : kSerialSettings) {
        const ListFace &face = kFaces[indexOf(setting)];
        const int rowTop = top + indexOf(setting) * kRowStep;
        auto *list = new QComboBox(panel);
        list->setObjectName(prefix + QLatin1String(face.name));
        Twips::place(list, 1800, rowTop, 1800, 345);
        auto *label = new QLabel(QString::fromUtf8(face.label), panel);
        label->setBuddy(list);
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

SerialLine SerialLists::line() const
{
    SerialLine line;
    for (const SerialSetting setting : kSerialSettings)
        line[setting] = list(setting)->currentIndex();
    return line;
}

void SerialLists::choose(const SerialLine &line)
{
    for (const SerialSetting setting : kSerialSettings)
        list(setting)->setCurrentIndex(line[setting]);
}
