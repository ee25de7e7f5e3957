#include "gui/LongText.h"

#include <QLineEdit>

namespace LongText {

void limitTo(QLineEdit *field, int limit)
{
    field->setMaxLength(limit);
    QObject::connect(field, &QLineEdit::textChanged, field, [field, limit](const QString &text) {
        field->setMaxLength(std::max<int>(limit, text.size()));
    });
}

void show(QLineEdit *field, const QString &text)
{
    // Raised before the text goes in: a shorter limit would cut it.
    field->setMaxLength(std::max<int>(field->maxLength(), text.size()));
    field->setText(text);
}

bool editedTooLong(const QLineEdit *field, const QString &stored, int limit)
{
    return field->text().size() > limit && field->text() != stored;
}

} // namespace LongText
