/*
 * Edits the one stored proximity-reader serial setting. clearFields reads it from ProximityStore
 * into the five lists and keeps the row read in m_loaded; save checks that every list has a choice
 * and writes through writeChecked against that row; remove counts the rows, asks, and clears the
 * table. Each store call runs inside StoreFailure::guard, and a false result from it ends the
 * step. After a save or delete that goes through, clearFields runs again, so the screen and
 * m_loaded match the table.
 */
#include "gui/ProximityPanel.h"

#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"
#include "serial/ProximityStore.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QPushButton>

namespace {

const QString kNotRead = QStringLiteral("No se han podido leer los datos de proximidad.");

} // namespace

ProximityPanel::ProximityPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameProxi"),
                QStringLiteral(" Parámetros Configuración Proximidad"), messages, parent),
      m_session(session), m_lists(SerialTable::Proximity, QStringLiteral("cb"), 360, this),
      m_probar(new LineTestButton(QStringLiteral("cmdProbarProx"),
                                  LineTest::Device::ProximityReader, m_lists, session, messages,
                                  this))
{
    Twips::place(m_probar, 3720, 360, 660, 345);
}

QWidget *ProximityPanel::firstField() const
{
    return m_lists.list(SerialSetting::Port);
}

QList<QWidget *> ProximityPanel::stopsAfterCommands() const
{
    return {m_probar};
}

void ProximityPanel::clearFields()
{
    // Commands go off first, so that if the read below fails they stay off.
    enableCommands(false, false);
    m_lists.fill();
    std::optional<StoredRow> stored;
    // On a failed read Save stays off: it would overwrite a setting no one has seen.
    const bool read = StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotRead,
                                          [&] { stored = ProximityStore(*m_session.main).load(); });
    if (stored)
        m_lists.show(*stored);
    // Save comes back only after a read that went through, and Delete only when a row was found.
    if (read)
        enableCommands(true, stored.has_value());
    // The row as read, or nothing, is what writeChecked compares against on the next save.
    m_loaded = stored;
    markClean();
}

bool ProximityPanel::save()
{
    // The lists are checked in their own order, and focus goes to the first one left empty.
    if (const std::optional<SerialSetting> missing = m_lists.firstMissing()) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("Faltan datos!!!"));
        m_lists.list(*missing)->setFocus();
        return false;
    }
    // written stays false when the guard catches a failure; either that or a false from
    // writeChecked stops the save.
    bool written = false;
    if (!StoreFailure::guard(
            messages(), MessagePath::defaultTitle(),
            QStringLiteral(
                "No se han podido grabar los datos de proximidad; no se ha grabado nada."),
            [&] {
                // writeChecked is given m_loaded, the row last read, and the store's save receives
                // the LastSeen it passes on.
                written = writeChecked(
                    m_loaded,
                    [&](const LastSeen<StoredRow> &seen) {
                        return ProximityStore(*m_session.main).save(m_lists.toStored(), seen);
                    },
                    QStringLiteral("La configuración del lector de proximidad"));
            }) ||
        !written)
        return false;
    // The reload puts the row just written into m_loaded, so a second save is checked against it.
    clearFields();
    // The warning comes only after the write has stood.
    SaveWarnings::sharedPort(messages(), m_session, QStringLiteral("el lector de proximidad"));
    return true;
}

void ProximityPanel::remove()
{
    if (!settleBeforeDelete())
        return;
    // A failed count is reported as a failed read, and nothing is deleted.
    int rows = 0;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), kNotRead,
                             [&] { rows = ProximityStore(*m_session.main).rowCount(); }))
        return;
    // With no row there is nothing to confirm, and removeAll still runs.
    if (rows > 0 &&
        !confirmDelete(QStringLiteral("¿Eliminar la configuración del lector de proximidad?"),
                       rows)) {
        // On a No, focus goes back to Delete.
        removeButton()->setFocus();
        return;
    }
    if (!StoreFailure::guard(
            messages(), MessagePath::defaultTitle(),
            QStringLiteral(
                "No se han podido borrar los datos de proximidad; no se ha borrado nada."),
            [this] { ProximityStore(*m_session.main).removeAll(); }))
        return;
    clearFields();
    // Delete is off now; the lists are where a new setting starts.
    firstField()->setFocus();
}
