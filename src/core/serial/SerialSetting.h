#pragma once

#include <array>

// The five parameters of a serial line, in the order the panels show them
// and the tables store them.
enum class SerialSetting { Port, Speed, DataBits, Parity, StopBits };

inline constexpr std::array kSerialSettings{SerialSetting::Port, SerialSetting::Speed,
                                            SerialSetting::DataBits, SerialSetting::Parity,
                                            SerialSetting::StopBits};

inline constexpr int indexOf(SerialSetting setting)
{
    return static_cast<int>(setting);
}
