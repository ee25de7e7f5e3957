/*
 * Edits the path of the cash link file in a work panel. reset() reads the stored path into the
 * field. save() checks the path's length and writes it through writeChecked(), against the value
 * last read. Salir leaves only once settleEdits() allows it. m_loaded holds what was last read or
 * written and is the reference for the next write; after a failed read it stays empty and Grabar
 * stays disabled until the next reset().
 */
#include "gui/CashLinkPanel.h"

#include "cashlink/CashLinkStore.h"
#include "cashlink/CashPath.h"
#include "gui/KeyboardPolicy.h"
#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "messages/MessagePath.h"
#include "settings/Session.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kTitle = QStringLiteral("CashConnect");

QPushButton *addButton(const QString &name, const QString &caption, int left, QWidget *panel)
{
    auto *button = new QPushButton(caption, panel);
    button->setObjectName(name);
    // Not auto-default, so a focused button does not become the default button that Enter presses.
    button->setAutoDefault(false);
    // Both buttons share this top, width and height; only left differs.
    Twips::place(button, left, 1380, 1500, 405);
    return button;
}

} // namespace

CashLinkPanel::CashLinkPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("framecash"), QStringLiteral("Cash "), messages, parent),
      m_session(session), m_txtCash1(new QLineEdit(this)),
      m_grabar(addButton(QStringLiteral("PushButton6"), QStringLiteral("Grabar"), 3600, this))
{
    auto *label = new QLabel(QStringLiteral("Ruta del Fichero de enlace"), this);
    label->setBuddy(m_txtCash1);
    Twips::place(label, 240, 420, 3000, 285);
    m_txtCash1->setObjectName(QStringLiteral("txt_cash1"));
    m_txtCash1->setMaxLength(255);
    Twips::place(m_txtCash1, 240, 750, 6480, 345);
    auto *salir = addButton(QStringLiteral("PushButton7"), QStringLiteral("Salir"), 5220, this);

    // Enter or Tab in the path only moves focus to Grabar; nothing is saved until it is pressed.
    KeyboardPolicy::onEnterOrTab(m_txtCash1, [this] { m_grabar->setFocus(); });
    connect(m_grabar, &QPushButton::clicked, this, &CashLinkPanel::save);
    connect(salir, &QPushButton::clicked, this, [this] {
        // When settleEdits() returns false the panel stays open and dismissed() is not emitted.
        if (!settleEdits())
            return;
        hide();
        Q_EMIT dismissed();
    });
}

void CashLinkPanel::reset()
{
    // Commands are off while the panel loads, and m_loaded is cleared so a failed read leaves no
    // earlier value to write against.
    enableCommands(false, false);
    m_loaded.reset();
    // After a failed read, storing would put the default over a path no one
    // has seen.
    m_grabar->setEnabled(StoreFailure::guard(
        messages(), kTitle, QStringLiteral("No se ha podido leer la ruta del fichero de enlace."),
        [this] { m_loaded = CashLinkStore(*m_session.main).stored(); }));
    // When nothing was loaded, the field shows the default path.
    m_txtCash1->setText(m_loaded.value_or(CashLinkStore::kDefaultPath));
    // The panel is marked clean after the text is set, so the loaded or default text does not
    // count as an edit.
    markClean();
}

QWidget *CashLinkPanel::firstField() const
{
    return m_txtCash1;
}

bool CashLinkPanel::save()
{
    const QString path = m_txtCash1->text();
    // A path that is too long is refused before anything is written, and focus goes back to the
    // field.
    if (!CashLinkStore::fits(path)) {
        messages().show(MessagePath::Icon::None, kTitle,
                        QStringLiteral("La ruta del fichero de enlace no puede tener más de %1 "
                                       "caracteres; no se ha grabado.")
                            .arg(CashLinkStore::kPathLength));
        m_txtCash1->setFocus();
        return false;
    }
    bool written = false;
    // Returns false both when the guarded write failed and when writeChecked() reported nothing
    // written; either way markClean() is skipped and the edits stay pending.
    if (!StoreFailure::guard(messages(), kTitle,
                             QStringLiteral("No se ha podido grabar la ruta del fichero de "
                                            "enlace; no se ha grabado nada."),
                             [&] {
                                 written = writeChecked(
                                     m_loaded,
                                     [&](const LastSeen<QString> &seen) {
                                         return CashLinkStore(*m_session.main).store(path, seen);
                                     },
                                     QStringLiteral("La ruta del fichero de enlace"));
                             }) ||
        !written)
        return false;
    // What is stored now is what the fields were loaded from.
    m_loaded = CashPath::upperCase(path);
    markClean();
    messages().show(MessagePath::Icon::Information, kTitle, QStringLiteral("datos grabados"));
    // The folder warning comes after the success message and checks the upper-cased field text.
    SaveWarnings::cashFolder(messages(), m_session, CashPath::upperCase(m_txtCash1->text()));
    return true;
}
