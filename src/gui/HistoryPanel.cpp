/*
 * A history panel listing recorded change sets through a HistoryListModel filtered by the filter
 * bar, with the chosen set's field changes and a details line below. Each load replaces the model
 * and selection model, and a row change runs showChosen and showDetails. Undo reads an UndoPlan,
 * asks the user through agreed, then runs the write on a worker thread with its own connection
 * while the window is disabled. The thread's finish comes back to written, which reloads and
 * reports. m_worker is the shared state: set in write, cleared on finish, and waited for by the
 * destructor.
 */
#include "gui/HistoryPanel.h"

#include "db/Connection.h"
#include "db/DbError.h"
#include "gui/KeyboardPolicy.h"
#include "gui/StoreFailure.h"
#include "gui/Twips.h"
#include "gui/widgets/ChangeFields.h"
#include "gui/widgets/HistoryFilterBar.h"
#include "historyreading/HistoryListModel.h"
#include "historyreading/HistoryText.h"
#include "historyreading/Undo.h"
#include "messages/MessagePath.h"
#include "settings/Session.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QThread>
#include <memory>

namespace {

const QString kTitle = QStringLiteral("Historial");
// Records of one change set shown at a time; the rest are counted.
constexpr qint64 kShownRecords = 200;

} // namespace

HistoryPanel::~HistoryPanel()
{
    // The undo's write ends whole or not at all; the window waits for it.
    if (m_worker) {
        // Closing mid-undo blocks until the worker thread returns.
        m_worker->wait();
        delete m_worker;
    }
}

HistoryPanel::HistoryPanel(Session &session, MessagePath &messages, QWidget *parent)
    : WorkPanel(QStringLiteral("frameHistorial"), QStringLiteral(" Historial "), messages, parent),
      m_session(session), m_filter(new HistoryFilterBar(this, 240)), m_list(new QTableView(this)),
      m_fields(new ChangeFields(this)), m_details(new QLabel(this)),
      m_undo(new QPushButton(QStringLiteral("&Deshacer"), this))
{
    m_list->setObjectName(QStringLiteral("grdCambios"));
    Twips::place(m_list, 150, 990, 7110, 1680);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setWordWrap(false);
    // Tab leaves the list, as it leaves any field; the arrows walk it.
    m_list->setTabKeyNavigation(false);
    m_list->verticalHeader()->hide();
    m_list->verticalHeader()->setDefaultSectionSize(m_list->fontMetrics().height() + 4);
    m_list->horizontalHeader()->setStretchLastSection(true);
    Twips::place(m_fields, 150, 2730, 7110, 1050);
    // What a column cuts short, whole, for whoever reads by keyboard.
    m_details->setObjectName(QStringLiteral("lblDetalle"));
    m_details->setTextFormat(Qt::PlainText);
    m_details->setWordWrap(true);
    m_details->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Twips::place(m_details, 150, 3840, 5520, 720);
    m_undo->setObjectName(QStringLiteral("cmdDeshacer"));
    m_undo->setAutoDefault(false);
    Twips::place(m_undo, 5760, 4170, 1500, 345);

    // The list is where the panel opens; the filters come after the
    // button, where Tab goes on to the navigation.
    setTabOrder(m_list, m_fields);
    setTabOrder(m_fields, m_undo);
    setTabOrder(m_undo, m_filter->tableList());
    setTabOrder(m_filter->tableList(), m_filter->keyField());
    setTabOrder(m_filter->keyField(), m_filter->fromField());
    setTabOrder(m_filter->fromField(), m_filter->toField());
    setTabOrder(m_filter->toField(), m_filter->textField());

    // Enter walks list to fields to the undo button; Enter in the filter's text field comes back
    // to the list.
    KeyboardPolicy::onEnter(m_list, [this] { m_fields->setFocus(); });
    KeyboardPolicy::onEnter(m_fields, [this] { m_undo->setFocus(); });
    KeyboardPolicy::onEnter(m_filter->textField(), [this] { m_list->setFocus(); });
    KeyboardPolicy::onEscape(this, [this] { leave(); });
    // Every filter change reloads from scratch.
    connect(m_filter, &HistoryFilterBar::changed, this, &HistoryPanel::load);
    connect(m_filter, &HistoryFilterBar::refused, this, &HistoryPanel::dayRefused);
    connect(m_fields, &QTreeWidget::currentItemChanged, this, &HistoryPanel::showDetails);
    connect(m_undo, &QPushButton::clicked, this, &HistoryPanel::undoChosen);
    m_list->installEventFilter(this);
}

bool HistoryPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // End alone, with Ctrl, or from the keypad goes to the oldest change set; with Shift or
        // Alt it passes on to the list.
        const Qt::KeyboardModifiers jump = Qt::ControlModifier | Qt::KeypadModifier;
        if (key->key() == Qt::Key_End && !(key->modifiers() & ~jump)) {
            toOldest();
            return true;
        }
    }
    return WorkPanel::eventFilter(watched, event);
}

QWidget *HistoryPanel::firstField() const
{
    return m_list;
}

void HistoryPanel::reset()
{
    // Commands start off; load then enables undo only when a row is chosen.
    enableCommands(false, false);
    m_filter->clear();
    load();
}

void HistoryPanel::follow(const std::optional<RecordRef> &record)
{
    // Without a record the panel keeps its current filter and list.
    if (!record)
        return;
    m_filter->showRecord(*record);
    load();
}

void HistoryPanel::load()
{
    // A model of the connection open now: the list holds none across it.
    auto *model = new HistoryListModel(*m_session.main, this);
    connect(model, &HistoryListModel::readFailed, this,
            [this] { tell(QStringLiteral("No se ha podido leer más historial.")); });
    // A failed setFilter is reported, and the model is still installed.
    StoreFailure::guard(messages(), kTitle, QStringLiteral("No se ha podido leer el historial."),
                        [&] { model->setFilter(m_filter->filter()); });
    // The view leaves its old selection model to whoever set the model.
    QItemSelectionModel *selection = m_list->selectionModel();
    m_list->setModel(model);
    delete selection;
    // The old model is deleted only after the view has the new one, so the view never points at a
    // freed model.
    delete std::exchange(m_model, model);
    // With an average character of 7 pixels, the number column is 49 pixels and the time column
    // 140.
    const int width = m_list->fontMetrics().averageCharWidth();
    m_list->setColumnWidth(HistoryListModel::NumberColumn, width * 7);
    m_list->setColumnWidth(HistoryListModel::TimeColumn, width * 20);
    m_list->setColumnWidth(HistoryListModel::WhoColumn, width * 14);
    m_list->setColumnWidth(HistoryListModel::OriginColumn, width * 20);
    connect(m_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &HistoryPanel::showChosen);
    if (model->rowCount() > 0)
        m_list->setCurrentIndex(model->index(0, 0));
    // An empty model fires no row change, so this call is what clears the fields and disables
    // undo.
    showChosen();
}

void HistoryPanel::reloadOn(qint64 id)
{
    load();
    // Only rows already loaded are searched; an id not among them leaves the first row chosen.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->entry(row).id == id) {
            m_list->setCurrentIndex(m_model->index(row, 0));
            return;
        }
    }
}

void HistoryPanel::toOldest()
{
    // Every page left, in one look; a page that cannot be read is told, and
    // the list goes as far as it could read.
    m_model->fetchAll();
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    // The current column is kept; with no current index it falls to column 0.
    const int column = qMax(0, m_list->currentIndex().column());
    m_list->setCurrentIndex(m_model->index(rows - 1, column));
    m_list->scrollTo(m_list->currentIndex());
}

void HistoryPanel::dayRefused(QLineEdit *field, const QString &why)
{
    tell(why);
    field->setFocus();
}

std::optional<ChangeSetEntry> HistoryPanel::chosen() const
{
    const QModelIndex current = m_list->currentIndex();
    // No model or no current row gives nothing, which every command treats as "nothing chosen".
    if (!m_model || !current.isValid())
        return std::nullopt;
    return m_model->entry(current.row());
}

void HistoryPanel::showChosen()
{
    const std::optional<ChangeSetEntry> entry = chosen();
    m_undo->setEnabled(entry.has_value());
    if (!entry) {
        m_fields->clear();
        showDetails();
        return;
    }
    QList<RecordChange> changes;
    StoreFailure::guard(
        messages(), kTitle,
        QStringLiteral("No se han podido leer los campos del cambio %1.").arg(entry->id), [&] {
            changes = m_model->reader().changesOf(entry->id, m_model->filter(), kShownRecords);
        });
    // When the filter names records, every change read counts and the remainder is 0; otherwise a
    // set of 350 records with 200 read passes 150.
    const qint64 total = m_model->filter().namesRecords() ? changes.size() : entry->recordCount;
    m_fields->showChanges(changes, total - changes.size());
    showDetails();
}

void HistoryPanel::showDetails()
{
    const std::optional<ChangeSetEntry> entry = chosen();
    if (!entry) {
        m_details->clear();
        return;
    }
    m_details->setText(QStringLiteral("Cambio %1, %2, %3: %4\n%5")
                           .arg(entry->id)
                           .arg(HistoryText::when(entry->when), HistoryText::who(*entry),
                                HistoryText::shown(entry->origin), m_fields->currentLine()));
}

void HistoryPanel::undoChosen()
{
    const std::optional<ChangeSetEntry> entry = chosen();
    if (!entry)
        return;
    Undo undo(*m_session.main, entry->id);
    std::optional<UndoPlan> plan;
    // Short-circuiting keeps agreed from running when guard returns false, so *plan is read only
    // after guard reports success.
    if (!StoreFailure::guard(messages(), kTitle,
                             QStringLiteral("No se ha podido leer el cambio %1.").arg(entry->id),
                             [&] { plan = undo.plan(); }) ||
        !agreed(*plan)) {
        m_undo->setFocus();
        return;
    }
    write(*plan);
}

void HistoryPanel::write(const UndoPlan &plan)
{
    const qint64 id = plan.changeSet.id;
    auto done = std::make_shared<std::variant<qint64, QString>>();
    auto failure = std::make_shared<std::exception_ptr>();
    // The lambda captures copies of the connection string, options and plan, opens its own
    // connection, and touches neither the session nor any widget. A DbError is kept in failure for
    // the GUI thread.
    m_worker = QThread::create([connection = m_session.systemConnectionString,
                                options = m_session.options(), plan, done, failure] {
        try {
            const std::unique_ptr<Connection> system = Connection::open(connection, options);
            *done = Undo(*system, plan.changeSet.id).run(plan);
        } catch (const DbError &) {
            *failure = std::current_exception();
        }
    });
    // Connected with this as context, the handler runs in the panel's thread after the worker
    // ends; the window is enabled before written reports.
    connect(m_worker, &QThread::finished, this, [this, id, done, failure] {
        m_worker->deleteLater();
        m_worker = nullptr;
        window()->setEnabled(true);
        written(id, *done, *failure);
    });
    m_details->setText(QStringLiteral("Deshaciendo el cambio %1…").arg(id));
    // While the worker runs, the whole window takes no input.
    window()->setEnabled(false);
    m_worker->start();
}

void HistoryPanel::written(qint64 id, const std::variant<qint64, QString> &done,
                           std::exception_ptr failure)
{
    // Rethrowing the stored failure inside guard reports it with the "no se ha cambiado nada"
    // text.
    const bool ran = StoreFailure::guard(
        messages(), kTitle,
        QStringLiteral("No se ha podido deshacer el cambio %1; no se ha cambiado nada.").arg(id),
        [&] {
            if (failure)
                std::rethrow_exception(failure);
        });
    const QString *refused = std::get_if<QString>(&done);
    // On failure or refusal, the list reloads on the same change set and focus returns to undo; on
    // success, it reloads from the top and names the new change set's number.
    if (!ran || refused) {
        // What other programs changed was recorded before the undo gave up.
        reloadOn(id);
        if (refused)
            tell(*refused);
        m_undo->setFocus();
        return;
    }
    load();
    m_list->setFocus();
    messages().show(MessagePath::Icon::Information, kTitle,
                    QStringLiteral("Deshecho el cambio %1: es el cambio %2 del historial.")
                        .arg(id)
                        .arg(std::get<qint64>(done)));
}

bool HistoryPanel::agreed(const UndoPlan &plan)
{
    QStringList conflicts;
    for (const UndoConflict &conflict : plan.conflicts())
        conflicts << conflict.text();
    // However many, the records in the way are listed apart, where they scroll.
    const QString listed = conflicts.join(u'\n');
    // A refusal and a plan with nothing writable are told and stop; otherwise the user confirms
    // the change lines, and any conflicts need a second yes.
    if (plan.refusal) {
        tell(*plan.refusal + QStringLiteral("\nNo se ha cambiado nada."), listed);
        return false;
    }
    if (plan.writable() == 0) {
        tell(QStringLiteral("Todos los registros del cambio %1 han cambiado después; no se ha "
                            "cambiado nada.")
                 .arg(plan.changeSet.id),
             listed);
        return false;
    }
    if (!askYesNo(plan.question(), plan.changeLines().join(u'\n')))
        return false;
    // Never a silent overwrite: what changed since is skipped, or nothing goes.
    return conflicts.isEmpty() ||
           askYesNo(QStringLiteral("Estos registros han cambiado después del cambio %1 y no se "
                                   "deshacen. ¿Desea deshacer el resto sin ellos? (No: no se "
                                   "deshace nada)")
                        .arg(plan.changeSet.id),
                    listed);
}

void HistoryPanel::leave()
{
    hide();
    // The panel hides itself before anyone is told it was dismissed.
    Q_EMIT dismissed();
}

void HistoryPanel::tell(const QString &text, const QString &details)
{
    // Details, when given, go with the text to the message path.
    messages().show(MessagePath::Icon::None, kTitle, text, details);
}
