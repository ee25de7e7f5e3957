/*
 * Checks that a yes/no question with a 300-line detail list, asked through MessageBoxPath, shows
 * every line, scrolls by keyboard and is answered by keys. Because ask() blocks in a modal loop, a
 * repeating timer plays the keys into whatever modal DetailsBox is active, one key per tick, and
 * records the text and scroll position it saw. Enter and Escape give No unless Shift+Tab first
 * moves to Sí.
 */
#include "gui/DetailsBox.h"
#include "gui/MessageBoxPath.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

// A question whose list runs longer than any box: every line is there, the
// keyboard scrolls it, and the safe answer stays the default.
class TestDetailsBox : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answeredByKeyboard_data();
    void answeredByKeyboard();
};

void TestDetailsBox::answeredByKeyboard_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<bool>("scrolled");
    QTest::addColumn<int>("answer");
    using A = MessagePath::Answer;
    QTest::newRow("Enter takes No") << QList<int>{Qt::Key_Return} << false << int(A::No);
    QTest::newRow("Escape is No") << QList<int>{Qt::Key_Escape} << false << int(A::No);
    QTest::newRow("Shift+Tab to Sí")
        << QList<int>{Qt::Key_Backtab, Qt::Key_Return} << false << int(A::Yes);
    QTest::newRow("the list read, then Enter")
        << QList<int>{Qt::Key_Tab, Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Return} << true
        << int(A::No);
}

void TestDetailsBox::answeredByKeyboard()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, scrolled);
    QFETCH(int, answer);
    QStringList lines;
    for (int i = 1; i <= 300; ++i)
        lines << QString("Impresora %1: Descripción: Antes → Después").arg(i);
    QWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    MessageBoxPath path(&window);

    QString shown;
    int scroll = -1;
    QTimer answerer;
    // Every 20 ms one key is sent; ask() does not return until the last one answers the box.
    answerer.setInterval(20);
    connect(&answerer, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<DetailsBox *>(QApplication::activeModalWidget());
        // Ticks that come before the box is shown and focused, or after the keys run out, do
        // nothing.
        if (!box || !QApplication::focusWidget() || keys.isEmpty())
            return;
        auto *area = box->findChild<QPlainTextEdit *>("detalles");
        shown = area->toPlainText();
        const int key = keys.takeFirst();
        // Backtab is sent with Shift, as the keyboard produces it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key),
                        key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        // Read after every key, so the value left is the one after the final key.
        scroll = area->verticalScrollBar()->value();
    });
    answerer.start();
    QCOMPARE(int(path.ask(MessagePath::Choices::YesNo, "Historial", "¿Deshacer el cambio 12?",
                          lines.join('\n'))),
             answer);
    QCOMPARE(shown, lines.join('\n'));
    QCOMPARE(scroll > 0, scrolled);
}

QTEST_MAIN(TestDetailsBox)
#include "tst_detailsbox.moc"
