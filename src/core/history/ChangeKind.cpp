/*
 * Maps each ChangeKind to the word tpvconfig_cambios.tipo stores and back through one shared
 * table, and tells which kinds are undone whole.
 */
#include "history/ChangeKind.h"

#include <array>
#include <utility>

namespace {

// Both directions read this one table, so text() and parse() stay inverse; a kind left out yields
// an empty word, and an unknown or differently cased word yields nullopt.
constexpr std::array<std::pair<ChangeKind, const char *>, 6> kWords{{
    {ChangeKind::Panel, "panel"},
    {ChangeKind::Import, "importar"},
    {ChangeKind::Restore, "restaurar"},
    {ChangeKind::Start, "inicio"},
    {ChangeKind::Outside, "fuera"},
    {ChangeKind::Undo, "deshacer"},
}};

} // namespace

namespace ChangeKinds {

QString text(ChangeKind kind)
{
    for (const auto &[known, word] : kWords) {
        if (known == kind)
            return QString::fromLatin1(word);
    }
    return {};
}

std::optional<ChangeKind> parse(const QString &text)
{
    for (const auto &[known, word] : kWords) {
        if (text == QLatin1String(word))
            return known;
    }
    return std::nullopt;
}

bool whole(ChangeKind kind)
{
    return kind == ChangeKind::Import || kind == ChangeKind::Restore;
}

} // namespace ChangeKinds
