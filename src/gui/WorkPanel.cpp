#include "gui/WorkPanel.h"

#include "messages/MessagePath.h"

#include <QEvent>
#include <QLineEdit>
#include <QPushButton>

WorkPanel::WorkPanel(const QString &name, const QString &caption, MessagePath &messages,
                     QWidget *parent)
    : QGroupBox(caption, parent), m_messages(messages)
{
    setObjectName(name);
    setAutoFillBackground(true);
}

void WorkPanel::attachCommands(QPushButton *save, QPushButton *remove)
{
    m_save = save;
    m_remove = remove;
}

void WorkPanel::enableCommands(bool save, bool remove)
{
    m_save->setEnabled(save);
    m_remove->setEnabled(remove);
}

FieldValues WorkPanel::onScreen() const
{
    QList<QWidget *> controls;
    for (QWidget *child : findChildren<QWidget *>()) {
        if (child != m_key && !m_excluded.contains(child))
            controls << child;
    }
    if (m_save)
        controls << m_save << m_remove;
    return FieldValues::of(controls);
}

void WorkPanel::takeStored()
{
    m_stored = onScreen();
    ++m_loads;
}

void WorkPanel::setKeyField(QLineEdit *key)
{
    m_key = key;
    key->installEventFilter(this);
}

bool WorkPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The click itself goes on and places the cursor; a "No" to the
    // question keeps the user where they were.
    if (watched == m_key && event->type() == QEvent::MouseButtonPress && !editsBeforeKey()) {
        if (!settleEdits())
            return true;
        startNewCode();
    }
    return QGroupBox::eventFilter(watched, event);
}

void WorkPanel::markLoaded(const QString &key, const QString &stored)
{
    m_loadedKey = key;
    takeStored();
    if (!m_earlyEdits)
        return;
    const EarlyEdits early = *m_earlyEdits;
    m_earlyEdits.reset();
    carryEarlyEdits(early, stored);
}

void WorkPanel::carryEarlyEdits(const EarlyEdits &early, const QString &stored)
{
    if (stored.isEmpty()) {
        early.edited.restoreEditsSince(early.before);
        return;
    }
    const QStringList changes = early.edited.changesOver(early.before, m_stored);
    // What was typed is what is stored: nothing would change.
    if (changes.isEmpty())
        return;
    const QString record = stored.left(1).toUpper() + stored.mid(1);
    if (askYesNo(QStringLiteral("%1 ya existe. ¿Aplicar lo escrito?").arg(record),
                 changes.join(u'\n'))) {
        early.edited.restoreEditsSince(early.before);
        return;
    }
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                    QStringLiteral("No se ha aplicado lo escrito: se muestra %1 tal como está "
                                   "guardada.")
                        .arg(stored));
}

bool WorkPanel::editsBeforeKey() const
{
    return m_key && !m_loadedKey && hasEdits();
}

void WorkPanel::setEditsBeforeKeyAside()
{
    if (!editsBeforeKey())
        return;
    m_earlyEdits = EarlyEdits{m_stored, onScreen()};
    // The load starts from the panel as it was before them, so that what
    // it shows is told apart from what was typed.
    m_stored.restore();
}

void WorkPanel::markClean()
{
    m_loadedKey.reset();
    takeStored();
}

QString WorkPanel::recordKey() const
{
    if (m_loadedKey)
        return *m_loadedKey;
    return m_key ? m_key->text() : QString();
}

bool WorkPanel::showsLoadedKey() const
{
    return m_key && m_loadedKey && m_key->text() == *m_loadedKey;
}

std::optional<RecordRef> WorkPanel::historyRecord() const
{
    const QString table = historyTable();
    if (table.isEmpty())
        return std::nullopt;
    QString key = recordKey().trimmed();
    if (m_key && key.isEmpty())
        return std::nullopt;
    // The history names a numeric code as the database reads it: 05 is 5.
    bool numeric = false;
    const qlonglong code = key.toLongLong(&numeric);
    if (numeric)
        key = QString::number(code);
    return RecordRef{table, key};
}

bool WorkPanel::hasEdits() const
{
    // A panel never reset shows nothing anyone typed.
    if (m_loads == 0)
        return false;
    return !onScreen().sameEdits(m_stored);
}

bool WorkPanel::keyConfirmed()
{
    if (showsLoadedKey() && hasEdits()) {
        if (QWidget *next = fieldAfterKey())
            next->setFocus();
        return false;
    }
    // Nothing else to save them under: a question now would offer a "Sí"
    // that cannot succeed.
    if (editsBeforeKey())
        return true;
    return settleEdits();
}

bool WorkPanel::settleEdits()
{
    if (!hasEdits())
        return true;
    switch (m_messages.ask(MessagePath::Choices::YesNoCancel, MessagePath::defaultTitle(),
                           QStringLiteral("Hay cambios sin guardar. ¿Desea guardarlos?"))) {
    case MessagePath::Answer::Cancel:
        // Back where the user was: the fields with the code they belong to.
        if (m_key && m_loadedKey)
            m_key->setText(*m_loadedKey);
        return false;
    case MessagePath::Answer::No: {
        // What comes next starts from what is stored, never from the edits
        // let go (a terminal without a row keeps what the panel shows).
        m_stored.restore();
        return true;
    }
    case MessagePath::Answer::Yes:
        break;
    }
    if (!m_key)
        return save();
    const QString typed = m_key->text();
    const QString key = recordKey();
    const FieldValues edited = onScreen();
    const quint64 loads = m_loads;
    m_key->setText(key);
    if (save()) {
        m_key->setText(typed);
        return true;
    }
    // Not saved: the edits stay as typed, beside the code they were to be
    // saved under, unless the save showed the stored record again.
    if (m_loads == loads) {
        edited.restore();
        m_key->setText(key);
    }
    return false;
}

bool WorkPanel::showsLoadedRecord() const
{
    return !m_key || showsLoadedKey();
}

bool WorkPanel::replaceAsked(SinceSeen found, const QString &record,
                             const std::function<QString()> &exists)
{
    QString question;
    switch (found) {
    case SinceSeen::Unchanged:
        // Refused for a reason of the store's own, already told.
        return false;
    case SinceSeen::Changed:
        question = QStringLiteral("%1 ha cambiado en la base de datos desde que se cargó. ¿Desea "
                                  "reemplazarla?")
                       .arg(record);
        break;
    case SinceSeen::Gone:
        question = QStringLiteral("%1 ha sido eliminada por otro programa después de cargarla. "
                                  "¿Desea grabarla de nuevo?")
                       .arg(record);
        break;
    case SinceSeen::Appeared:
        question = !showsLoadedRecord() && exists
                       ? exists()
                       : QStringLiteral("%1 ha sido grabada por otro programa después de "
                                        "cargarla. ¿Desea reemplazarla?")
                             .arg(record);
        break;
    }
    if (askYesNo(question))
        return true;
    // What the fields were loaded from is not there any more as it was.
    if (showsLoadedRecord())
        reloadLoaded();
    return false;
}

void WorkPanel::reloadLoaded()
{
    // The edits were refused by the user's "No": nothing left to ask about.
    m_stored.restore();
    if (!m_key) {
        reset();
        return;
    }
    m_key->setText(*m_loadedKey);
    lookUp();
}

bool WorkPanel::settleBeforeDelete()
{
    const QString key = recordKey();
    if (!settleEdits())
        return false;
    if (m_key)
        m_key->setText(key);
    return true;
}

bool WorkPanel::confirmDelete(const QString &question, int rows)
{
    if (rows < 2)
        return askYesNo(question);
    return askYesNo(
        question + QStringLiteral("\nEstá guardada en %1 filas y se eliminarán las %1.").arg(rows));
}

QString WorkPanel::named(const QString &description)
{
    return description.isEmpty() ? QString() : QStringLiteral(" («%1»)").arg(description);
}

bool WorkPanel::askYesNo(const QString &text, const QString &details)
{
    return m_messages.ask(MessagePath::Choices::YesNo, MessagePath::defaultTitle(), text,
                          details) == MessagePath::Answer::Yes;
}
