/*
 * Edits one printer's code, description and type. Enter or Tab on the code runs lookUp, which
 * either loads the stored printer or starts a new, empty one. Confirming a non-empty description
 * turns on Save and Delete, and Enter or Tab on the type clicks the window's Save. save and remove
 * work through PrinterStore on the session's main connection inside StoreFailure::guard; on
 * success startOver clears the panel and puts the focus back on the code. m_loaded holds the
 * record as it was read. save compares the length against it and passes it to writeChecked.
 */
#include "gui/PrinterPanel.h"

#include "gui/KeyboardPolicy.h"
#include "gui/LongText.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "gui/UnlistedEntry.h"
#include "gui/widgets/PrinterHelpKey.h"
#include "messages/MessagePath.h"
#include "messages/SpanishList.h"
#include "printers/PrinterCode.h"
#include "printers/PrinterStore.h"
#include "printers/PrinterType.h"
#include "settings/Session.h"
#include "terminal/TerminalStore.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Positions and sizes in twips.
constexpr int kLabelLeft = 240;
constexpr int kFieldLeft = 1560;
constexpr int kFieldHeight = 345;
// prnDes holds 255 characters.
constexpr int kDescriptionLength = 255;

// The label names its field, in the panel and in the questions about it.
void fieldLabel(const QString &name, const QString &text, QWidget *field, int top)
{
    auto *label = new QLabel(text, field->parentWidget());
    label->setObjectName(name);
    label->setBuddy(field);
    // The label sits 30 twips lower than its field and ends 60 twips before the field column
    // starts.
    Twips::place(label, kLabelLeft, top + 30, kFieldLeft - kLabelLeft - 60, kFieldHeight - 30);
}

} // namespace

PrinterPanel::PrinterPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameImpresora"), QStringLiteral(" Impresora "), messages, parent),
      m_session(session), m_txtCod(new QLineEdit(this)), m_txtDes(new QLineEdit(this)),
      m_cmbTipo(new QComboBox(this))
{
    fieldLabel(QStringLiteral("lbCod"), QStringLiteral("Código"), m_txtCod, 420);
    m_txtCod->setObjectName(QStringLiteral("txtCod"));
    Twips::place(m_txtCod, kFieldLeft, 420, 1200, kFieldHeight);

    fieldLabel(QStringLiteral("lbDes"), QStringLiteral("Descripción"), m_txtDes, 900);
    m_txtDes->setObjectName(QStringLiteral("txtDes"));
    LongText::limitTo(m_txtDes, kDescriptionLength);
    Twips::place(m_txtDes, kFieldLeft, 900, 5190, kFieldHeight);

    fieldLabel(QStringLiteral("lbTipo"), QStringLiteral("Tipo"), m_cmbTipo, 1380);
    m_cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    Twips::place(m_cmbTipo, kFieldLeft, 1380, 2400, kFieldHeight);

    KeyboardPolicy::onEnterOrTab(m_txtCod, [this] { lookUp(); });
    // A choice from the help list replaces the code and runs the lookup, even when F1 was pressed
    // in the description field.
    const auto chosen = [this](const QString &code) {
        m_txtCod->setText(code);
        lookUp();
    };
    PrinterHelpKey::attach(m_txtCod, session, messages, PrinterHelpWindow::Mode::Code, chosen);
    KeyboardPolicy::onEnterOrTab(m_txtDes, [this] { confirmDescription(); });
    PrinterHelpKey::attach(m_txtDes, session, messages, PrinterHelpWindow::Mode::Description,
                           chosen);
    KeyboardPolicy::closeWindowOnEscape(m_txtDes);
    // As a click on the window's Save, which finds this panel shown.
    KeyboardPolicy::onEnterOrTab(m_cmbTipo, [this] { saveButton()->click(); });
    // An empty description disables the type and Save. This also fires on clear() in reset and
    // when a loaded description is shown.
    connect(m_txtDes, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_cmbTipo->setEnabled(!text.isEmpty());
        saveButton()->setEnabled(!text.isEmpty());
    });
    // Lets eventFilter keep the description out of reach until a code is typed.
    m_txtDes->installEventFilter(this);
    setKeyField(m_txtCod);
}

void PrinterPanel::cargarCmbTipo()
{
    m_cmbTipo->clear();
    m_cmbTipo->addItems(PrinterType::listEntries());
    m_cmbTipo->setCurrentIndex(0);
}

void PrinterPanel::reset()
{
    m_txtCod->clear();
    m_txtDes->clear();
    cargarCmbTipo();
    m_cmbTipo->setEnabled(false);
    // Turns off both Save and Delete.
    enableCommands(false, false);
    m_loaded.reset();
    markClean();
}

QWidget *PrinterPanel::firstField() const
{
    return m_txtCod;
}

QWidget *PrinterPanel::fieldAfterKey() const
{
    return m_txtDes;
}

bool PrinterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // The description belongs to a code: without one it cannot be reached.
    if (watched == m_txtDes && event->type() == QEvent::FocusIn && m_txtCod->text().isEmpty())
        m_txtCod->setFocus();
    return WorkPanel::eventFilter(watched, event);
}

std::optional<qint32> PrinterPanel::typedCode()
{
    const std::optional<qint32> code = PrinterCode::parse(m_txtCod->text());
    if (!code)
        refuseCode();
    return code;
}

void PrinterPanel::refuseCode(bool outOfRange)
{
    QString text = QStringLiteral("Codigo de impresora incorrecto");
    // The extra line appears only when a code beyond 16 bits is refused for a new printer.
    if (outOfRange)
        text += QStringLiteral("\nUna impresora nueva lleva un código de −32768 a 32767.");
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(), text);
    m_txtCod->clear();
    m_txtCod->setFocus();
}

void PrinterPanel::missingData(QWidget *focus)
{
    messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                    QStringLiteral("Faltan datos!!!"));
    focus->setFocus();
}

void PrinterPanel::enableDelete(bool enabled)
{
    // Keeps Save as it is and changes only Delete.
    enableCommands(saveButton()->isEnabled(), enabled);
}

void PrinterPanel::lookUp()
{
    if (!keyConfirmed())
        return;
    const std::optional<qint32> code = typedCode();
    if (!code)
        return;
    std::optional<PrinterRecord> record;
    if (!StoreFailure::guard(
            messages(), MessagePath::defaultTitle(),
            QStringLiteral("No se ha podido leer la impresora %1.").arg(*code),
            [&] { record = PrinterStore::onMain(m_session.main.get()).find(*code); })) {
        m_txtCod->setFocus();
        return;
    }
    // Only an imported printer may have a code beyond 16 bits; a new one
    // could not be saved, so it is refused before anything is typed.
    if (!record && !PrinterCode::fitsNewPrinter(*code)) {
        refuseCode(true);
        return;
    }
    setEditsBeforeKeyAside();
    if (!record) {
        // A new printer starts empty, not with what the last one showed.
        m_txtDes->clear();
        UnlistedEntry::drop(m_cmbTipo);
        // The type shows the first entry of the list for a new printer.
        m_cmbTipo->setCurrentIndex(0);
        enableDelete(false);
        m_loaded.reset();
        markLoaded(m_txtCod->text());
        m_txtDes->setFocus();
        return;
    }
    LongText::show(m_txtDes, record->description);
    // A stored type that is none of the three shows as itself, and is kept
    // unless another is chosen; a Null one selects nothing, so that Save asks
    // for one rather than writing a guess.
    UnlistedEntry::show(m_cmbTipo, record->type.value_or(-1),
                        record->stored.value(QStringLiteral("prnTipo")));
    enableDelete(true);
    m_loaded = record;
    markLoaded(m_txtCod->text(), QStringLiteral("la impresora %1%2")
                                     .arg(QString::number(*code), named(record->description)));
    m_txtDes->setFocus();
}

void PrinterPanel::confirmDescription()
{
    if (m_txtDes->text().isEmpty()) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("Introducir una descripción"));
        m_txtDes->clear();
        m_txtDes->setFocus();
        return;
    }
    // Both commands turn on here, for a new printer as well. Delete on a code that is not stored
    // finds no rows and asks nothing.
    enableCommands(true, true);
    m_cmbTipo->setFocus();
}

bool PrinterPanel::save()
{
    // An empty code is reported before an empty description, and the focus goes to whichever field
    // is missing.
    if (m_txtCod->text().isEmpty() || m_txtDes->text().isEmpty()) {
        missingData(m_txtCod->text().isEmpty() ? m_txtCod : m_txtDes);
        return false;
    }
    const std::optional<qint32> code = typedCode();
    if (!code)
        return false;
    // An index of −1 is left by a Null stored type, so Save asks for a type instead of writing
    // one.
    if (m_cmbTipo->currentIndex() < 0) {
        missingData(m_cmbTipo);
        return false;
    }
    // The limit is checked against the loaded description; a new printer compares against an empty
    // one.
    if (LongText::editedTooLong(m_txtDes, m_loaded ? m_loaded->description : QString(),
                                kDescriptionLength)) {
        messages().show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("La descripción no puede tener más de %1 caracteres.")
                            .arg(kDescriptionLength));
        m_txtDes->setFocus();
        return false;
    }
    // An unlisted type that the user has not replaced is written back as its raw stored value.
    const std::optional<QVariant> keptType = UnlistedEntry::chosenStored(m_cmbTipo);
    const QVariant type = keptType ? *keptType : PrinterType::stored(m_cmbTipo->currentIndex());
    PrinterStore::SaveResult result{};
    bool written = false;
    // write reports false only for SaveResult::Changed and true for every other result.
    // writeChecked decides what follows, and exists supplies the replace question for a code
    // already stored.
    const auto write = [&](const LastSeen<PrinterRecord> &seen) {
        result =
            PrinterStore::onMain(m_session.main.get()).save(*code, m_txtDes->text(), type, seen);
        return result != PrinterStore::SaveResult::Changed;
    };
    const auto exists = [&] {
        return QStringLiteral("La impresora %1%2 ya existe. ¿Desea reemplazarla?")
            .arg(QString::number(*code), named(storedDescription(*code)));
    };
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(),
                             QStringLiteral("No se ha podido guardar la impresora %1. No se ha "
                                            "modificado nada; puede volver a intentarlo.")
                                 .arg(*code),
                             [&] {
                                 written = writeChecked(
                                     m_loaded, write, QStringLiteral("La impresora %1").arg(*code),
                                     exists);
                             }) ||
        !written)
        return false;
    // write treats CodeOutOfRange as a save that went through, so it is only turned into a refusal
    // here.
    if (result == PrinterStore::SaveResult::CodeOutOfRange) {
        refuseCode(true);
        return false;
    }
    startOver();
    return true;
}

void PrinterPanel::remove()
{
    if (!settleBeforeDelete())
        return;
    const std::optional<qint32> code = typedCode();
    if (!code)
        return;
    const QString notDeleted = QStringLiteral("No se ha podido eliminar la impresora %1. No se ha "
                                              "modificado nada; puede volver a intentarlo.")
                                   .arg(*code);
    // If the guard fails, the function returns before this value is read.
    bool confirmed = true;
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), notDeleted,
                             [&] { confirmed = confirmPrinterDelete(*code); }))
        return;
    if (!confirmed) {
        removeButton()->setFocus();
        return;
    }
    // The delete runs under its own guard, with the same message as the confirmation step.
    if (!StoreFailure::guard(messages(), MessagePath::defaultTitle(), notDeleted,
                             [&] { PrinterStore::onMain(m_session.main.get()).remove(*code); }))
        return;
    startOver();
}

QString PrinterPanel::storedDescription(qint32 code)
{
    const std::optional<PrinterRecord> stored =
        PrinterStore::onMain(m_session.main.get()).find(code);
    return stored ? stored->description : QString();
}

bool PrinterPanel::confirmPrinterDelete(qint32 code)
{
    // The row count is passed on to confirmDelete, and zero skips the question altogether.
    const int rows = PrinterStore::onMain(m_session.main.get()).rowCount(code);
    // Nothing stored: nothing to lose, nothing to ask.
    if (rows == 0)
        return true;
    // The code and what it is: "5 («Epson TM-T20»)".
    const QString printer = QString::number(code) + named(storedDescription(code));
    const QStringList users = TerminalStore(*m_session.main).terminalsWithPrinter(code);
    if (users.isEmpty())
        return confirmDelete(QStringLiteral("¿Eliminar la impresora %1?").arg(printer), rows);
    // The wording switches between singular and plural on the number of terminals that use the
    // printer.
    const QString who = users.size() == 1 ? QStringLiteral("la usa el TPV %1")
                                          : QStringLiteral("la usan los TPV %1");
    return confirmDelete(QStringLiteral("La impresora %1 %2. ¿Desea eliminarla?")
                             .arg(printer, who.arg(SpanishList::joined(users))),
                         rows);
}

void PrinterPanel::startOver()
{
    // reset clears the fields, reloads the types, disables the type list and both commands, drops
    // m_loaded and marks the panel clean.
    reset();
    // The type list or a shared button had the focus and is disabled now;
    // the next printer starts at its code.
    m_txtCod->setFocus();
}
