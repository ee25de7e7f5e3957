#include "gui/PrinterPanel.h"

#include "db/DbError.h"
#include "gui/KeyboardPolicy.h"
#include "gui/Twips.h"
#include "printers/PrinterCode.h"
#include "printers/PrinterStore.h"
#include "printers/PrinterType.h"
#include "startup/MessagePath.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QPushButton>

Q_LOGGING_CATEGORY(lcPrinterPanel, "tpv.printers.panel", QtInfoMsg)

namespace {

constexpr int kLabelLeft = 240;
constexpr int kFieldLeft = 1560;
constexpr int kFieldHeight = 345;

QLabel *fieldLabel(const QString &name, const QString &text, QWidget *parent, int top)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    Twips::place(label, kLabelLeft, top + 30, kFieldLeft - kLabelLeft - 60, kFieldHeight - 30);
    return label;
}

} // namespace

PrinterPanel::PrinterPanel(Session &session, MessagePath &messages, QPushButton *cmdGuardar,
                           QPushButton *cmdEliminar, QWidget *parent)
    : WorkPanel(QStringLiteral("frameImpresora"), QStringLiteral(" Impresora "), parent),
      m_session(session), m_messages(messages), m_cmdGuardar(cmdGuardar),
      m_cmdEliminar(cmdEliminar), m_txtCod(new QLineEdit(this)), m_txtDes(new QLineEdit(this)),
      m_cmbTipo(new QComboBox(this))
{
    fieldLabel(QStringLiteral("lbCod"), QStringLiteral("Código"), this, 420);
    m_txtCod->setObjectName(QStringLiteral("txtCod"));
    Twips::place(m_txtCod, kFieldLeft, 420, 1200, kFieldHeight);

    fieldLabel(QStringLiteral("lbDes"), QStringLiteral("Descripción"), this, 900);
    m_txtDes->setObjectName(QStringLiteral("txtDes"));
    m_txtDes->setMaxLength(255);
    Twips::place(m_txtDes, kFieldLeft, 900, 5190, kFieldHeight);

    fieldLabel(QStringLiteral("lbTipo"), QStringLiteral("Tipo"), this, 1380);
    m_cmbTipo->setObjectName(QStringLiteral("cmbTipo"));
    Twips::place(m_cmbTipo, kFieldLeft, 1380, 2400, kFieldHeight);

    KeyboardPolicy::onEnterOrTab(m_txtCod, [this] { lookup(); });
    KeyboardPolicy::onHelpKey(m_txtCod, [this] { help(PrinterHelpWindow::Mode::Code, m_txtCod); });
    KeyboardPolicy::onEnterOrTab(m_txtDes, [this] { confirmDescription(); });
    KeyboardPolicy::onHelpKey(m_txtDes,
                              [this] { help(PrinterHelpWindow::Mode::Description, m_txtDes); });
    KeyboardPolicy::closeWindowOnEscape(m_txtDes);
    KeyboardPolicy::onEnterOrTab(m_cmbTipo, [this] { m_cmdGuardar->click(); });
    connect(m_txtDes, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_cmbTipo->setEnabled(!text.isEmpty());
        m_cmdGuardar->setEnabled(!text.isEmpty());
    });
    m_txtCod->installEventFilter(this);
    m_txtDes->installEventFilter(this);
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
    m_cmdGuardar->setEnabled(false);
    m_cmdEliminar->setEnabled(false);
}

QWidget *PrinterPanel::firstField() const
{
    return m_txtCod;
}

bool PrinterPanel::eventFilter(QObject *watched, QEvent *event)
{
    // A click in the code starts a new code from an empty panel.
    if (watched == m_txtCod && event->type() == QEvent::MouseButtonPress)
        reset();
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

void PrinterPanel::refuseCode()
{
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                    QStringLiteral("Codigo de impresora incorrecto"));
    m_txtCod->clear();
    m_txtCod->setFocus();
}

void PrinterPanel::missingData(QWidget *focus)
{
    m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                    QStringLiteral("Faltan datos!!!"));
    focus->setFocus();
}

void PrinterPanel::reportFailure(const QString &doing, const QString &text, const DbError &error)
{
    qCWarning(lcPrinterPanel).noquote() << doing << error.describe();
    m_messages.show(MessagePath::Icon::Information, MessagePath::defaultTitle(), text);
}

void PrinterPanel::lookup()
{
    const std::optional<qint32> code = typedCode();
    if (!code)
        return;
    std::optional<PrinterRecord> record;
    try {
        record = PrinterStore::onMain(m_session).find(*code);
    } catch (const DbError &error) {
        reportFailure(QStringLiteral("looking printer %1 up:").arg(*code),
                      QStringLiteral("No se ha podido leer la impresora. Compruebe la base de "
                                     "datos del sistema e inténtelo de nuevo."),
                      error);
        m_txtCod->setFocus();
        return;
    }
    if (!record) {
        // Only an imported printer may have a code beyond 16 bits; a new
        // one could not be saved, so it is refused before anything is typed.
        if (!PrinterCode::fitsNewPrinter(*code)) {
            refuseCode();
            return;
        }
        // A new printer starts empty, not with what the last one showed.
        m_txtDes->clear();
        m_cmbTipo->setCurrentIndex(0);
        m_cmdEliminar->setEnabled(false);
        m_txtDes->setFocus();
        return;
    }
    m_txtDes->setText(record->description);
    // A stored type that is none of the three selects nothing, so that Save
    // asks for one rather than writing a guess.
    m_cmbTipo->setCurrentIndex(record->type.value_or(-1));
    m_cmdEliminar->setEnabled(true);
    m_txtDes->setFocus();
}

void PrinterPanel::help(PrinterHelpWindow::Mode mode, QLineEdit *field)
{
    const std::optional<QString> chosen =
        PrinterHelpWindow::choosePrinter(m_session, m_messages, mode, window());
    if (chosen) {
        m_txtCod->setText(*chosen);
        lookup();
        return;
    }
    field->clear();
    field->setFocus();
}

void PrinterPanel::confirmDescription()
{
    if (m_txtDes->text().isEmpty()) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("Introducir una descripción"));
        m_txtDes->clear();
        m_txtDes->setFocus();
        return;
    }
    m_cmdGuardar->setEnabled(true);
    m_cmdEliminar->setEnabled(true);
    m_cmbTipo->setFocus();
}

void PrinterPanel::save()
{
    if (m_txtCod->text().isEmpty() || m_txtDes->text().isEmpty()) {
        missingData(m_txtCod->text().isEmpty() ? m_txtCod : m_txtDes);
        return;
    }
    const std::optional<qint32> code = typedCode();
    if (!code)
        return;
    if (m_cmbTipo->currentIndex() < 0) {
        missingData(m_cmbTipo);
        return;
    }
    PrinterStore::SaveResult result;
    try {
        result = PrinterStore::onMain(m_session).save(*code, m_txtDes->text(),
                                                      m_cmbTipo->currentIndex());
    } catch (const DbError &error) {
        reportFailure(QStringLiteral("saving printer %1:").arg(*code),
                      QStringLiteral("No se ha podido guardar la impresora. No se ha modificado "
                                     "nada; puede volver a intentarlo."),
                      error);
        return;
    }
    if (result == PrinterStore::SaveResult::CodeOutOfRange) {
        refuseCode();
        return;
    }
    startOver();
}

void PrinterPanel::remove()
{
    const std::optional<qint32> code = typedCode();
    if (!code)
        return;
    try {
        PrinterStore::onMain(m_session).remove(*code);
    } catch (const DbError &error) {
        reportFailure(QStringLiteral("deleting printer %1:").arg(*code),
                      QStringLiteral("No se ha podido eliminar la impresora. No se ha modificado "
                                     "nada; puede volver a intentarlo."),
                      error);
        return;
    }
    startOver();
}

void PrinterPanel::startOver()
{
    reset();
    // The type list or a shared button had the focus and is disabled now;
    // the next printer starts at its code.
    m_txtCod->setFocus();
}
