/*
 * Edits the serial line of one scale at a time, keyed by the code typed in txtCodBas. Enter or Tab
 * on the code runs lookUp. It parses the code with ScaleCode::parse, reads the row from
 * ScaleStore, refills the lists and shows the row, keeps the row in m_loaded and enables the
 * commands. Enter or Tab on a list moves focus to the next list and, after the last one, to Save.
 * save and remove parse the field again, because it can change without a new lookup; after a save
 * or delete that goes through, startOver clears the panel back to the code field.
 */
#include "gui/ScalePanel.h"

#include "gui/KeyboardPolicy.h"
#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"
#include "serial/ScaleCode.h"
#include "serial/ScaleStore.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kInvalidCode = QStringLiteral("Código de báscula no válido");

} // namespace

ScalePanel::ScalePanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameBascula"),
                QStringLiteral(" Parámetros Configuración de la báscula "), messages, parent),
      m_session(session), m_txtCodBas(new QLineEdit(this)),
      m_lists(SerialTable::Scale, QStringLiteral("cmb"), 840, this),
      m_probar(new LineTestButton(QStringLiteral("cmdProbarBas"), LineTest::Device::Scale, m_lists,
                                  session, messages, this))
{
    // Positions in twips: the code row sits at 360, the lists start at 840, and the test button
    // stands right of the Port list, which spans 1800 to 3600.
    Twips::place(m_probar, 3720, 840, 660, 345);
    m_txtCodBas->setObjectName(QStringLiteral("txtCodBas"));
    Twips::place(m_txtCodBas, 1800, 360, 1800, 345);
    auto *label = new QLabel(QStringLiteral("Código"), this);
    label->setBuddy(m_txtCodBas);
    Twips::place(label, 240, 390, 1500, 315);

    KeyboardPolicy::onEnterOrTab(m_txtCodBas, [this] { lookUp(); });
    KeyboardPolicy::closeWindowOnEscape(m_txtCodBas);
    // Enter or Tab on a list runs moveOn for that list's setting.
    setKeyField(m_txtCodBas);
    for (const SerialSetting setting : kSerialSettings)
        KeyboardPolicy::onEnterOrTab(m_lists.list(setting), [this, setting] { moveOn(setting); });
}

void ScalePanel::clearFields()
{
    // clearFields keeps the typed code; reset also empties the field.
    enableCommands(false, false);
    m_lists.fill();
    m_loaded.reset();
    markClean();
}

void ScalePanel::reset()
{
    clearFields();
    m_txtCodBas->clear();
}

QWidget *ScalePanel::firstField() const
{
    return m_txtCodBas;
}

QWidget *ScalePanel::fieldAfterKey() const
{
    return m_lists.list(SerialSetting::Port);
}

QList<QWidget *> ScalePanel::stopsAfterCommands() const
{
    return {m_probar};
}

void ScalePanel::tell(const QString &text)
{
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), text);
}

void ScalePanel::startOver()
{
    reset();
    m_txtCodBas->setFocus();
}

void ScalePanel::lookUp()
{
    // When keyConfirmed answers no, the lookup stops and nothing changes.
    if (!keyConfirmed())
        return;
    const std::optional<qint16> code = ScaleCode::parse(m_txtCodBas->text());
    if (!code) {
        tell(kInvalidCode);
        // The lists chosen before the code wait for the right one.
        if (editsBeforeKey()) {
            m_txtCodBas->clear();
            m_txtCodBas->setFocus();
        } else {
            startOver();
        }
        return;
    }
    std::optional<StoredRow> stored;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(),
                             QStringLiteral("No se han podido leer los datos de la báscula."),
                             [&] { stored = ScaleStore(*m_session.main).find(*code); })) {
        // A failed read keeps lists chosen before the code, and otherwise empties them.
        if (!editsBeforeKey())
            clearFields();
        m_txtCodBas->setFocus();
        return;
    }
    setEditsBeforeKeyAside();
    // Refilled even for a known code, so that nothing picked before, nor a
    // value the last scale held, stands in for what is stored.
    clearFields();
    if (stored)
        m_lists.show(*stored);
    else
        tell(QStringLiteral("Nuevo código de báscula"));
    // A new code leaves m_loaded empty, and markLoaded gets an empty name instead of "la báscula
    // N".
    m_loaded = stored;
    markLoaded(m_txtCodBas->text(),
               stored ? QStringLiteral("la báscula %1").arg(*code) : QString());
    m_lists.list(SerialSetting::Port)->setFocus();
    // Both commands come on, even for a new code.
    enableCommands(true, true);
}

void ScalePanel::moveOn(SerialSetting from)
{
    // A list with nothing chosen keeps the focus.
    if (m_lists.list(from)->currentIndex() < 0)
        return;
    // From Port (index 0) focus goes to Velocidad (index 1); from the fifth list next is 5, which
    // equals the size, so focus goes to Save.
    const size_t next = size_t(indexOf(from)) + 1;
    if (next < kSerialSettings.size())
        m_lists.list(kSerialSettings[next])->setFocus();
    else
        saveButton()->setFocus();
}

bool ScalePanel::save()
{
    const std::optional<SerialSetting> missing = m_lists.firstMissing();
    // The code is tested first, so with both missing the focus lands on the code field.
    if (m_txtCodBas->text().isEmpty() || missing) {
        tell(QStringLiteral("Faltan datos!!!"));
        QWidget *empty = m_txtCodBas->text().isEmpty() ? static_cast<QWidget *>(m_txtCodBas)
                                                       : m_lists.list(*missing);
        empty->setFocus();
        return false;
    }
    // The field may have been changed since the lookup without an Enter.
    const std::optional<qint16> code = ScaleCode::parse(m_txtCodBas->text());
    if (!code) {
        // Only the code goes: the lists chosen are kept for the right one.
        tell(kInvalidCode);
        m_txtCodBas->clear();
        m_txtCodBas->setFocus();
        return false;
    }
    // The lists are read once, before the write, and the same values are used inside the callback.
    const StoredRow values = m_lists.toStored();
    bool written = false;
    if (!StoreFailure::guard(
            messages(), MessagePath::defaultTitle(),
            QStringLiteral("No se han podido grabar los datos de la báscula; no se ha grabado "
                           "nada."),
            [&] {
                // The last argument builds the question that asks whether to replace scale N when
                // that code already exists.
                written = writeChecked(
                    m_loaded,
                    [&](const LastSeen<StoredRow> &seen) {
                        return ScaleStore(*m_session.main).save(*code, values, seen);
                    },
                    QStringLiteral("La báscula %1").arg(*code),
                    [&] {
                        return QStringLiteral("La báscula %1 ya existe. ¿Desea reemplazarla?")
                            .arg(*code);
                    });
            }) ||
        !written)
        return false;
    // startOver runs before the port warning, so the panel is already back at the code field when
    // the box shows.
    startOver();
    SaveWarnings::sharedPort(messages(), m_session, QStringLiteral("la báscula %1").arg(*code));
    return true;
}

void ScalePanel::remove()
{
    if (!settleBeforeDelete())
        return;
    // The code on screen, as the question names it.
    const std::optional<qint16> code = ScaleCode::parse(m_txtCodBas->text());
    if (!code) {
        tell(kInvalidCode);
        m_txtCodBas->setFocus();
        return;
    }
    const QString notDeleted =
        QStringLiteral("No se han podido borrar los datos de la báscula; no se ha borrado nada.");
    // A failed count shows the not-deleted message, because nothing has been removed yet.
    int rows = 0;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), notDeleted,
                             [&] { rows = ScaleStore(*m_session.main).rowCount(*code); }))
        return;
    // When no row exists there is no question, and remove still runs.
    if (rows > 0 && !confirmDelete(QStringLiteral("¿Eliminar la báscula %1?").arg(*code), rows)) {
        removeButton()->setFocus();
        return;
    }
    // The panel is cleared only when the delete went through; after a failure the screen stays as
    // it was.
    if (StoreFailure::guard(messages(), MessagePath::defaultTitle(), notDeleted,
                            [&] { ScaleStore(*m_session.main).remove(*code); }))
        startOver();
}
