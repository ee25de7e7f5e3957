/*
 * A dialog that mimics a message box with a long detail area. The constructor lays out an optional
 * style icon, a word-wrapped plain-text line, a read-only scrolling details area and a
 * right-aligned button row. addButton closes the dialog with Accepted or Rejected by role, and
 * records which button did it. reject makes Escape and closing the window report the escape button
 * as the one clicked.
 */
#include "gui/DetailsBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// NoIcon never reaches here, because the constructor skips the picture for it; Information and any
// other value fall to the information pixmap.
QStyle::StandardPixmap pixmapOf(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Critical:
        return QStyle::SP_MessageBoxCritical;
    case QMessageBox::Question:
        return QStyle::SP_MessageBoxQuestion;
    case QMessageBox::Warning:
        return QStyle::SP_MessageBoxWarning;
    default:
        break;
    }
    return QStyle::SP_MessageBoxInformation;
}

// Lines of details shown at once; the rest scroll.
constexpr int kShownLines = 14;
// Characters a line of details shows before it wraps.
constexpr int kShownColumns = 90;

} // namespace

DetailsBox::DetailsBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                       const QString &details, QWidget *parent)
    : QDialog(parent), m_text(text), m_buttons(new QHBoxLayout)
{
    setWindowTitle(title);
    auto *heading = new QHBoxLayout;
    if (icon != QMessageBox::NoIcon) {
        auto *picture = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
        picture->setPixmap(style()->standardIcon(pixmapOf(icon), nullptr, this).pixmap(side));
        heading->addWidget(picture, 0, Qt::AlignTop);
    }
    auto *label = new QLabel(text, this);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    heading->addWidget(label, 1);

    auto *area = new QPlainTextEdit(details, this);
    area->setObjectName(QStringLiteral("detalles"));
    area->setReadOnly(true);
    // Read by keyboard: Tab reaches it and leaves it, the arrows scroll it.
    area->setTextInteractionFlags(Qt::TextSelectableByKeyboard);
    area->setTabChangesFocus(true);
    const QFontMetrics metrics = area->fontMetrics();
    // With an average character 7 pixels wide and 16-pixel lines, the area is at least 630 by 224
    // pixels.
    area->setMinimumSize(metrics.averageCharWidth() * kShownColumns,
                         metrics.lineSpacing() * kShownLines);

    // The stretch comes first, so buttons added later line up on the right.
    m_buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(heading);
    layout->addWidget(area, 1);
    layout->addLayout(m_buttons);
}

QPushButton *DetailsBox::addButton(const QString &caption, QMessageBox::ButtonRole role)
{
    auto *button = new QPushButton(caption, this);
    m_buttons->addWidget(button);
    // Yes and Accept roles close with Accepted, and every other role closes with Rejected; the
    // clicked button is recorded before done.
    connect(button, &QPushButton::clicked, this, [this, button, role] {
        m_clicked = button;
        done(role == QMessageBox::YesRole || role == QMessageBox::AcceptRole ? Accepted : Rejected);
    });
    return button;
}

void DetailsBox::setDefaultButton(QPushButton *button)
{
    button->setDefault(true);
}

void DetailsBox::setEscapeButton(QPushButton *button)
{
    m_escape = button;
}

void DetailsBox::reject()
{
    // Only Escape or closing the window reaches here without a clicked button; with no escape
    // button set, clickedButton stays null.
    if (!m_clicked)
        m_clicked = m_escape;
    QDialog::reject();
}
