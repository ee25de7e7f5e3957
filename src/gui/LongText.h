#pragma once

#include <QString>

class QLineEdit;

// A stored text may be longer than its field lets anyone type: another
// program wrote it. It is shown whole and stays whole while the user leaves
// it alone; an edit may shorten it but never lengthen it, and once it fits,
// the field's own limit holds again.
namespace LongText {

// Gives field its limit; while its text is longer, the text's length is the
// limit, so that it can shrink but not grow.
void limitTo(QLineEdit *field, int limit);
// Puts text in field whole, however long.
void show(QLineEdit *field, const QString &text);
// The user's text breaks the limit: it is longer and is not the stored text
// left as it was.
bool editedTooLong(const QLineEdit *field, const QString &stored, int limit);

} // namespace LongText
