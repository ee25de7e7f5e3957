#include "gui/ProximityPanel.h"

#include "db/Session.h"
#include "gui/StoreFailure.h"
#include "serial/ProximityStore.h"
#include "startup/MessagePath.h"

#include <QComboBox>

ProximityPanel::ProximityPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameProxi"),
                QStringLiteral(" Parámetros Configuración Proximidad"), parent),
      m_session(session), m_messages(messages), m_lists(QStringLiteral("cb"), 360, this)
{
}

QWidget *ProximityPanel::firstField() const
{
    return m_lists.list(SerialSetting::Port);
}

void ProximityPanel::limpiarProximidad()
{
    enableCommands(false, false);
    m_lists.fill();
    std::optional<SerialLine> stored;
    // On a failed read Save stays off: it would overwrite a setting no one has seen.
    if (!StoreFailure::guard(m_messages, MessagePath::defaultTitle(),
                             QStringLiteral("No se han podido leer los datos de proximidad."),
                             [&] { stored = ProximityStore(*m_session.main).load(); }))
        return;
    if (stored)
        m_lists.choose(*stored);
    enableCommands(true, stored.has_value());
}

void ProximityPanel::save()
{
    const SerialLine line = m_lists.line();
    if (const std::optional<SerialSetting> missing = line.firstMissing()) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("Faltan datos!!!"));
        m_lists.list(*missing)->setFocus();
        return;
    }
    if (StoreFailure::guard(
            m_messages, MessagePath::defaultTitle(),
            QStringLiteral(
                "No se han podido grabar los datos de proximidad; no se ha grabado nada."),
            [&] { ProximityStore(*m_session.main).save(line); }))
        limpiarProximidad();
}

void ProximityPanel::remove()
{
    if (!StoreFailure::guard(
            m_messages, MessagePath::defaultTitle(),
            QStringLiteral(
                "No se han podido borrar los datos de proximidad; no se ha borrado nada."),
            [this] { ProximityStore(*m_session.main).removeAll(); }))
        return;
    limpiarProximidad();
    // Delete is off now; the lists are where a new setting starts.
    firstField()->setFocus();
}
