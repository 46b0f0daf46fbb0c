// What a screen reader finds in the window, through QAccessible.
#include <QAccessible>
#include <QTest>

#include "window_test_support.h"

class AccessibilityTest : public QObject {
    Q_OBJECT

  private slots:
    void namesAndRoles_data();
    void namesAndRoles();
    void resultIsReadAsText();
    void sliderValueIsTheRate();
    void nothingIsAnnouncedTwice();
    void captionsLabelTheirControls();
};

namespace {
QAccessibleInterface* Accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}
} // namespace

void AccessibilityTest::namesAndRoles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    QTest::newRow("tempo box") << "txt_BPM" << int(QAccessible::EditableText) << "BPM";
    QTest::newRow("slider") << "Slider1" << int(QAccessible::Slider) << "Rate";
    QTest::newRow("reset box") << "Check1" << int(QAccessible::CheckBox) << "Reset";
    QTest::newRow("rate label") << "Label4" << int(QAccessible::StaticText) << "Rate: 1x";
    QTest::newRow("result label, empty") << "Label1" << int(QAccessible::StaticText) << "";
}

void AccessibilityTest::namesAndRoles()
{
    QFETCH(QString, name);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QAccessibleInterface* a = Accessible(form.findChild<QWidget*>(name));
    QVERIFY(a);
    QCOMPARE(int(a->role()), role);
    QCOMPARE(a->text(QAccessible::Name), accessibleName);
}

void AccessibilityTest::resultIsReadAsText()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("120"));
    QCOMPARE(Accessible(form.Label1)->text(QAccessible::Name),
             QString::fromLatin1(support::kResultFor120));
    QCOMPARE(Accessible(form.txt_BPM)->text(QAccessible::Value), QStringLiteral("120"));
}

void AccessibilityTest::sliderValueIsTheRate()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QAccessibleInterface* slider = Accessible(form.Slider1);
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1x"));
    QTest::mouseClick(form.Slider1, Qt::LeftButton, {}, support::TrackRightOfThumb(form.Slider1));
    QAccessibleValueInterface* value = slider->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toDouble(), 1.5);
    QCOMPARE(value->minimumValue().toDouble(), 0.1);
    QCOMPARE(value->maximumValue().toDouble(), 2.0);
    QCOMPARE(value->minimumStepSize().toDouble(), 0.1);
    QCOMPARE(slider->text(QAccessible::Value), QStringLiteral("1.5x"));
    QCOMPARE(Accessible(form.Label4)->text(QAccessible::Name), QStringLiteral("Rate: 1.5x"));
}

// Every element says each thing once: no text repeated between its name,
// description and value, and no two elements alike in role and name.
void AccessibilityTest::nothingIsAnnouncedTwice()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    QTest::keyClicks(form.txt_BPM, QStringLiteral("96"));
    QAccessibleInterface* window = Accessible(&form);
    QSet<QString> seen;
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        const QString name = child->text(QAccessible::Name);
        const QString description = child->text(QAccessible::Description);
        const QString value = child->text(QAccessible::Value);
        const QString where = child->object()->objectName();
        if (!name.isEmpty()) {
            QVERIFY2(name != description, qPrintable(where));
            QVERIFY2(name != value, qPrintable(where));
        }
        if (!description.isEmpty())
            QVERIFY2(description != value, qPrintable(where));
        const QString key = QString::number(child->role()) + QLatin1Char('/') + name;
        QVERIFY2(!seen.contains(key), qPrintable(where));
        seen.insert(key);
    }
    QVERIFY(seen.size() >= 8);
}

void AccessibilityTest::captionsLabelTheirControls()
{
    Form1 form;
    QVERIFY(support::ShowAndActivate(form));
    const auto labelledBy = [](QWidget* control) {
        QList<QObject*> labels;
        for (const auto& [iface, relation] : Accessible(control)->relations(QAccessible::Label))
            labels << iface->object();
        return labels;
    };
    QCOMPARE(labelledBy(form.txt_BPM), QList<QObject*>{form.Label2});
    QCOMPARE(labelledBy(form.Slider1), QList<QObject*>{form.Label4});
}

RAVOLT_TEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
