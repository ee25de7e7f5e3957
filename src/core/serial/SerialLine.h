#pragma once

#include "serial/SerialSetting.h"

#include <optional>

// The entry chosen in each of the five lists, as list positions; -1 is no
// choice, as a drop-down list reports it.
struct SerialLine
{
    std::array<int, kSerialSettings.size()> positions{-1, -1, -1, -1, -1};

    int &operator[](SerialSetting setting) { return positions[indexOf(setting)]; }
    int operator[](SerialSetting setting) const { return positions[indexOf(setting)]; }

    // The first setting without a choice, in list order.
    std::optional<SerialSetting> firstMissing() const
    {
        for (const SerialSetting setting : kSerialSettings) {
            if ((*this)[setting] < 0)
                return setting;
        }
        return std::nullopt;
    }

    bool operator==(const SerialLine &) const = default;
};
