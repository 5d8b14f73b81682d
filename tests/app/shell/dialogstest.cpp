#include "Dialogs.h"

#include <QtTest>

class DialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { Dialogs::setAnswerer({}); }

    void shouldAnswerMessageBoxesThroughTheAnswerer_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<int>("buttons");
        QTest::addColumn<int>("defaultButton");
        QTest::addColumn<int>("result");
        const int yesNo = QMessageBox::Yes | QMessageBox::No;
        QTest::newRow("offered button") << QVariant(int(QMessageBox::Yes)) << yesNo
                                        << int(QMessageBox::NoButton) << int(QMessageBox::Yes);
        QTest::newRow("button not offered falls back to No")
            << QVariant(int(QMessageBox::Ok)) << yesNo << int(QMessageBox::NoButton)
            << int(QMessageBox::No);
        QTest::newRow("no reply takes the default") << QVariant() << yesNo
                                                    << int(QMessageBox::Yes) << int(QMessageBox::Yes);
        QTest::newRow("no reply prefers Cancel")
            << QVariant() << int(QMessageBox::Ok | QMessageBox::Cancel)
            << int(QMessageBox::NoButton) << int(QMessageBox::Cancel);
    }

    void shouldAnswerMessageBoxesThroughTheAnswerer()
    {
        QFETCH(QVariant, reply);
        QFETCH(int, buttons);
        QFETCH(int, defaultButton);
        QFETCH(int, result);
        Dialogs::setAnswerer([&](const Dialogs::Request&) { return reply; });
        const auto answer = Dialogs::question(nullptr, "Delete confirmation", "Delete?",
                                              QMessageBox::StandardButtons(buttons),
                                              QMessageBox::StandardButton(defaultButton));
        QCOMPARE(int(answer), result);
        QCOMPARE(Dialogs::requests().size(), 1);
        QCOMPARE(Dialogs::requests().first().title, QString("Delete confirmation"));
        QCOMPARE(Dialogs::requests().first().kind, Dialogs::Question);
    }

    void shouldKeepTheRequestsInOrder()
    {
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant(); });
        Dialogs::warning(nullptr, "Warning!", "first");
        Dialogs::information(nullptr, "Note", "second");
        const auto asked = Dialogs::requests();
        QCOMPARE(asked.size(), 2);
        QCOMPARE(asked.at(0).text, QString("first"));
        QCOMPARE(asked.at(0).kind, Dialogs::Warning);
        QCOMPARE(asked.at(1).text, QString("second"));
    }

    void shouldConfirmInputOnlyWithAValidAnswer_data()
    {
        QTest::addColumn<QVariant>("reply");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<QString>("item");
        QTest::newRow("listed item") << QVariant("Mail to") << true << "Mail to";
        QTest::newRow("unlisted item") << QVariant("Fly to") << false << "";
        QTest::newRow("cancelled") << QVariant() << false << "";
    }

    void shouldConfirmInputOnlyWithAValidAnswer()
    {
        QFETCH(QVariant, reply);
        QFETCH(bool, confirmed);
        QFETCH(QString, item);
        Dialogs::setAnswerer([&](const Dialogs::Request&) { return reply; });
        bool ok = !confirmed;
        QCOMPARE(Dialogs::getItem(nullptr, "Action", "Pick", {"Call", "Mail to"}, 0, &ok), item);
        QCOMPARE(ok, confirmed);
        QCOMPARE(Dialogs::requests().first().value, QString("Call"));

        QCOMPARE(Dialogs::getText(nullptr, "Name", "Enter", "x", &ok),
                 reply.isValid() ? reply.toString() : QString());
        QCOMPARE(ok, reply.isValid());
    }

    void shouldTakeATypedItemOnlyFromAnEditableChooser()
    {
        Dialogs::setAnswerer([](const Dialogs::Request&) { return QVariant("Fly to"); });
        bool ok = false;
        QCOMPARE(Dialogs::getItem(nullptr, "Append", "name:", {"Call"}, 0, &ok, true), QString("Fly to"));
        QVERIFY(ok);
        QVERIFY(Dialogs::requests().first().editable);
        QCOMPARE(Dialogs::getItem(nullptr, "Append", "name:", {"Call"}, 0, &ok), QString());
        QVERIFY(!ok);
    }
};

QTEST_MAIN(DialogsTest)
#include "dialogstest.moc"
