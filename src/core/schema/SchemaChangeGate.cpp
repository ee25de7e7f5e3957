/*
 * Decides only once: the backup is tried only when needed, and after a refusal every later call
 * stays shut.
 */
#include "schema/SchemaChangeGate.h"

SchemaChangeGate::SchemaChangeGate(Needed needed, Backup backup)
    : m_needed(std::move(needed)), m_backup(std::move(backup))
{
}

bool SchemaChangeGate::open()
{
    if (!m_passed && !m_refusal) {
        m_refusal = m_needed() ? m_backup() : std::nullopt;
        m_passed = !m_refusal;
    }
    return m_passed;
}
