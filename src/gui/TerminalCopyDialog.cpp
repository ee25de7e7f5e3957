/*
 * Lets the user copy one terminal's stored settings to other registered terminals. copyFrom reads
 * the registered terminals while the user waits, builds the box and runs it only when preview
 * produced a plan. That plan covers every listed row, and rows and plan targets are paired by
 * index. chosen narrows the plan to the checked rows. copy writes it through TerminalCopy and asks
 * before overwriting rows changed since the preview. warn then checks the drawer ports and the
 * cash folder.
 */
#include "gui/TerminalCopyDialog.h"

#include "gui/KeyboardPolicy.h"
#include "gui/SaveWarnings.h"
#include "gui/StoreFailure.h"
#include "gui/TerminalCatalogueReads.h"
#include "messages/MessagePath.h"
#include "messages/SpanishList.h"
#include "settings/Session.h"
#include "sitetools/SharedPorts.h"
#include "terminal/TerminalRules.h"
#include "terminalcopy/TerminalCopy.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Column indexes of the list; the check box lives in the Code column.
enum Column { Code, Name, What };

const QString kNotRead = QStringLiteral("No se ha podido leer la configuración de los TPV.");
const QString kNotCopied =
    QStringLiteral("No se ha copiado la configuración del TPV; no se ha modificado nada.");
const QString kNotChecked =
    QStringLiteral("No se han podido leer los TPV registrados en el servidor SQL.");

// In code order, the codes the terminal record can hold.
QStringList targetsOf(const QString &origin, const QHash<QString, RegisteredTerminal> &registered)
{
    QStringList codes;
    // The origin is never offered as its own target, and keys failing isTerminalCode are dropped;
    // e.g. keys "5", "2", "1" with origin "2" give ["1", "5"] when both pass.
    for (auto it = registered.cbegin(); it != registered.cend(); ++it) {
        if (it.key() != origin && TerminalRules::isTerminalCode(it.key()))
            codes << it.key();
    }
    // Plain string order; QHash iteration order is arbitrary, so this sort is what keeps the rows
    // in a stable order.
    std::sort(codes.begin(), codes.end());
    return codes;
}

QString nothingToCopy(const QString &origin)
{
    return QStringLiteral("El TPV %1 no tiene configuración guardada; no hay nada que copiar.")
        .arg(origin);
}

} // namespace

bool TerminalCopyDialog::copyFrom(Session &session, MessagePath &messages,
                                  TerminalCatalogueReads &reads, const QString &origin,
                                  QWidget *parent)
{
    const std::optional<QHash<QString, RegisteredTerminal>> registered =
        reads.registeredNow(kNotChecked);
    // Covers both a failed read, already reported, and a read given up with Escape; in either case
    // no box opens.
    if (!registered)
        return false;
    TerminalCopyDialog box(session, messages, origin, *registered, parent);
    // preview reports its own failures, so a false here just ends with nothing copied.
    if (!box.preview())
        return false;
    box.exec();
    KeyboardPolicy::reactivate(parent);
    // m_copied is set only by copy, and only when the write changed something.
    return box.m_copied;
}

TerminalCopyDialog::TerminalCopyDialog(Session &session, MessagePath &messages,
                                       const QString &origin,
                                       const QHash<QString, RegisteredTerminal> &registered,
                                       QWidget *parent)
    : QDialog(parent), m_session(session), m_messages(messages), m_origin(origin),
      m_list(new QTreeWidget(this)), m_detail(new QLabel(this)),
      m_keepPrinter(new QCheckBox(QStringLiteral("&sin impresora ni puerto"), this)),
      m_copy(new QPushButton(QStringLiteral("&Copiar"), this)),
      m_cancel(new QPushButton(QStringLiteral("Cancelar"), this))
{
    setObjectName(QStringLiteral("frmCopiarTPV"));
    // value() gives a default entry for an unknown origin, so name is then empty and the heading
    // shows "TPV 4:" instead of "TPV 4 (name):".
    const QString name = registered.value(origin).name;
    setWindowTitle(QStringLiteral("Copiar a otros TPV"));
    auto *heading =
        new QLabel(QStringLiteral("Copiar la configuración del TPV %1%2 a:")
                       .arg(origin, name.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(name)),
                   this);
    m_list->setObjectName(QStringLiteral("lstDestinos"));
    m_list->setRootIsDecorated(false);
    m_list->setHeaderLabels(
        {QStringLiteral("TPV"), QStringLiteral("Nombre"), QStringLiteral("Qué cambiaría")});
    m_list->header()->setStretchLastSection(true);
    for (const QString &code : targetsOf(origin, registered)) {
        auto *item = new QTreeWidgetItem(m_list, {code, registered.value(code).name, QString()});
        // Not editable: rows can be checked and selected, but their text stays what the plan says.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Column::Code, Qt::Unchecked);
    }
    // topLevelItem(0) is null when there are no targets, leaving no current row; showDetail then
    // clears the detail label.
    m_list->setCurrentItem(m_list->topLevelItem(0));
    // The filter takes Space and Ctrl+A on the list before the tree widget's own key handling sees
    // them.
    m_list->installEventFilter(this);
    m_detail->setObjectName(QStringLiteral("lbDetalle"));
    m_detail->setWordWrap(true);
    m_detail->setTextFormat(Qt::PlainText);
    m_keepPrinter->setObjectName(QStringLiteral("chkSinImpresora"));
    m_keepPrinter->setToolTip(
        QStringLiteral("Cada TPV conserva su impresora, su puerto y el puerto de su cajón"));
    m_copy->setObjectName(QStringLiteral("cmdCopiar"));
    // Copy is the default button so Enter copies; Cancel is kept from becoming the default when it
    // has focus.
    m_copy->setDefault(true);
    m_cancel->setObjectName(QStringLiteral("cmdCancelar"));
    m_cancel->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_copy);
    buttons->addWidget(m_cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_detail);
    layout->addWidget(m_keepPrinter);
    layout->addLayout(buttons);
    resize(760, 440);
    m_list->setFocus();

    connect(m_list, &QTreeWidget::currentItemChanged, this, &TerminalCopyDialog::showDetail);
    connect(m_keepPrinter, &QCheckBox::toggled, this, [this] {
        // The plan depends on the box's state, so every toggle builds it again rather than keeping
        // the old one.
        if (preview())
            return;
        // The list cannot say what the copy would do: nothing may be copied.
        reject();
    });
    connect(m_copy, &QPushButton::clicked, this, &TerminalCopyDialog::copy);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Shortcuts for the whole dialog; while the list has focus, the event filter handles the same
    // keys first.
    auto *all = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_A), this);
    connect(all, &QShortcut::activated, this, [this] { checkAll(true); });
    auto *none = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), this);
    connect(none, &QShortcut::activated, this, [this] { checkAll(false); });
}

bool TerminalCopyDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The keypad flag is masked off so a key flagged as keypad compares equal to the plain
        // one.
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
            toggleCurrent();
            return true;
        }
        // The list's own Ctrl+A would select the rows, not check them.
        if (key->key() == Qt::Key_A && (modifiers & Qt::ControlModifier)) {
            // Ctrl+A checks all, Ctrl+Shift+A unchecks all; returning true keeps the tree from
            // also selecting rows.
            checkAll(!(modifiers & Qt::ShiftModifier));
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TerminalCopyDialog::preview()
{
    QStringList targets;
    // Every listed row is planned, checked or not, so the plan covers the whole list.
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        targets << m_list->topLevelItem(i)->text(Column::Code);
    std::optional<TerminalCopyPlan> plan;
    // guard shows kNotRead and returns false when TerminalCopy throws a DbError; plan then stays
    // empty.
    if (!StoreFailure::guard(m_messages, MessagePath::defaultTitle(), kNotRead, [&] {
            plan =
                TerminalCopy(*m_session.main).plan(m_origin, targets, m_keepPrinter->isChecked());
        }))
        return false;
    // An empty plan is told as the origin having nothing to copy, not as an error.
    if (!plan) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        nothingToCopy(m_origin));
        return false;
    }
    // Only a plan that was read replaces m_plan, so after a failure the previous plan and its
    // descriptions stay on screen.
    m_plan = std::move(plan);
    showPlan();
    return true;
}

void TerminalCopyDialog::showPlan()
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        // Rows and plan targets are paired by index; the column gets a one-line summary and the
        // tooltip gets each change on a line of its own.
        const QStringList what = m_plan->targets.at(i).describe();
        QTreeWidgetItem *item = m_list->topLevelItem(i);
        item->setText(Column::What, what.join(QStringLiteral("; ")));
        item->setToolTip(Column::What, what.join(u'\n'));
    }
    showDetail();
}

void TerminalCopyDialog::showDetail()
{
    const int row = m_list->indexOfTopLevelItem(m_list->currentItem());
    // Covers no current row (index -1), no plan yet, and a plan shorter than the list.
    if (!m_plan || row < 0 || row >= m_plan->targets.size()) {
        m_detail->clear();
        return;
    }
    const TerminalCopyTarget &target = m_plan->targets.at(row);
    m_detail->setText(QStringLiteral("TPV %1: ").arg(target.terminal) +
                      target.describe().join(u'\n'));
}

void TerminalCopyDialog::checkAll(bool checked)
{
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        m_list->topLevelItem(i)->setCheckState(Column::Code, checked ? Qt::Checked : Qt::Unchecked);
}

void TerminalCopyDialog::toggleCurrent()
{
    if (QTreeWidgetItem *item = m_list->currentItem())
        item->setCheckState(Column::Code, item->checkState(Column::Code) == Qt::Checked
                                              ? Qt::Unchecked
                                              : Qt::Checked);
}

TerminalCopyPlan TerminalCopyDialog::chosen() const
{
    // Copying the whole plan keeps its origin data, such as originRow used by warn; only the
    // targets are filled again.
    TerminalCopyPlan plan = *m_plan;
    plan.targets.clear();
    for (int i = 0; i < m_list->topLevelItemCount(); ++i) {
        if (m_list->topLevelItem(i)->checkState(Column::Code) == Qt::Checked)
            plan.targets << m_plan->targets.at(i);
    }
    return plan;
}

void TerminalCopyDialog::copy()
{
    const TerminalCopyPlan plan = chosen();
    // Nothing checked: say how to check rows and send the focus back to the list, leaving the
    // dialog open.
    if (plan.targets.isEmpty()) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        QStringLiteral("Marque con la barra espaciadora los TPV a los que "
                                       "copiar."));
        m_list->setFocus();
        return;
    }
    TerminalCopy::Result done;
    // The first attempt passes false; the write is repeated with true only after the user agrees
    // to copy over rows changed since the preview.
    const auto write = [&](bool overChanges) {
        return StoreFailure::guard(m_messages, MessagePath::defaultTitle(), kNotCopied, [&] {
            done = TerminalCopy(*m_session.main).write(plan, overChanges);
        });
    };
    if (!write(false))
        return;
    // The origin row disappeared after the preview: the dialog closes and m_copied stays false.
    if (done.originGone) {
        m_messages.show(MessagePath::Icon::None, MessagePath::defaultTitle(),
                        nothingToCopy(m_origin));
        reject();
        return;
    }
    if (!done.changedSince.isEmpty()) {
        // As a save asks: the user saw other values than are there now.
        const QString question =
            QStringLiteral("La configuración de %1 ha cambiado en la base de datos desde que se "
                           "mostró. ¿Desea copiar igualmente?")
                .arg(SpanishList::joined(done.changedSince));
        const bool over = m_messages.ask(MessagePath::Choices::YesNo, MessagePath::defaultTitle(),
                                         question) == MessagePath::Answer::Yes;
        // Declining, or a second write that fails, reads the preview again so the columns show the
        // current values; the dialog stays open.
        if (!over || !write(true)) {
            // The list shows what is there now; the checks stay.
            preview();
            m_list->setFocus();
            return;
        }
    }
    // A changeSet of zero means the write changed nothing, so copyFrom reports no copy even though
    // the dialog is accepted.
    m_copied = done.changeSet != 0;
    accept();
    // The warnings come after accept, so they show once the box is hidden.
    warn(plan);
}

void TerminalCopyDialog::warn(const TerminalCopyPlan &copied)
{
    QStringList drawers;
    // Each copied terminal's drawer port is collected so the shared ports can be checked for all
    // targets at once.
    for (const QString &code : copied.targetCodes())
        drawers << SharedPorts::drawerOf(code);
    SaveWarnings::sharedPorts(m_messages, m_session, drawers);
    // The cash folder checked is the one in the origin row's Cashruta value.
    SaveWarnings::cashFolder(m_messages, m_session,
                             copied.originRow.value(QStringLiteral("Cashruta")).toString());
}
