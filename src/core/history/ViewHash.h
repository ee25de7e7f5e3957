#pragma once

#include <string_view>

// A view of text or bytes hashed as its bytes, for the hash tables a whole
// table's rows go through: Qt's seeded string hash cost more there than
// the rest of the work.
struct ViewHash
{
    template <typename View> size_t operator()(View value) const
    {
        return std::hash<std::string_view>{}(
            std::string_view(reinterpret_cast<const char *>(value.data()),
                             size_t(value.size()) * sizeof(*value.data())));
    }
};
