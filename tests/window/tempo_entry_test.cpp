// What the tempo box makes of characters that look like others or like
// nothing: whatever comes in, typed or pasted, the box shows the text the
// result is computed from. Each class of such characters has its rows.
#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>

#include "window_test_support.h"

using support::CoreResult;

class TempoEntryTest : public QObject {
    Q_OBJECT

  private slots:
    void theBoxShowsWhatIsComputed_data();
    void theBoxShowsWhatIsComputed();
};

namespace {

enum class Entry { Typed, Pasted };

void Enter(QLineEdit* box, Entry how, const QString& text)
{
    if (how == Entry::Typed) {
        support::TypeCharacters(box, text);
    } else {
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    }
}

} // namespace

Q_DECLARE_METATYPE(Entry)

// `input` replaces the tempo 60, selected, typed a character a key event or
// pasted whole; `typed` and `pasted` are what the box then holds. They differ
// where a character refuses its edit (a paste that brings one is not taken at
// all, a key that types one does nothing) and at a line break (a paste keeps
// its first line, a key that types one does nothing).
void TempoEntryTest::theBoxShowsWhatIsComputed_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    const auto row = [](const char* name, const QString& input, const QString& typed,
                        const QString& pasted) { QTest::newRow(name) << input << typed << pasted; };
    const auto same = [&row](const char* name, const QString& input, const QString& kept) {
        row(name, input, kept, kept);
    };
    // Format characters, and the others drawn as nothing: dropped.
    same("Cf: zero-width space after", QStringLiteral("120\u200B"), QStringLiteral("120"));
    same("Cf: byte order mark before", QStringLiteral("\uFEFF120"), QStringLiteral("120"));
    same("Cf: left-to-right override", QStringLiteral("\u202D120\u202C"), QStringLiteral("120"));
    same("Cf: bidi marks and isolates", QStringLiteral("\u200E1\u20662\u20690\u200F"),
         QStringLiteral("120"));
    same("Cf: joiners and word joiner", QStringLiteral("1\u200D2\u20600\u200C"),
         QStringLiteral("120"));
    same("Cf: soft hyphen", QStringLiteral("\u00AD120"), QStringLiteral("120"));
    same("Cf: Arabic letter mark", QStringLiteral("90\u061C"), QStringLiteral("90"));
    same("Cf: tag character, outside the basic plane", QStringLiteral("9\U000E00410"),
         QStringLiteral("90"));
    same("ignorable: variation selector", QStringLiteral("120\uFE0F"), QStringLiteral("120"));
    same("ignorable: Hangul filler", QStringLiteral("\u3164120"), QStringLiteral("120"));
    same("ignorable: combining grapheme joiner", QStringLiteral("12\u034F0"),
         QStringLiteral("120"));
    // Other spaces: a blank, which the tempo's ends may hold and its inside
    // may not.
    same("Zs: no-break space after", QStringLiteral("120\u00A0"), QStringLiteral("120 "));
    same("Zs: figure space before", QStringLiteral("\u2007120"), QStringLiteral(" 120"));
    same("Zs: ideographic space before", QStringLiteral("\u3000120"), QStringLiteral(" 120"));
    same("Zs: thin space after", QStringLiteral("120\u2009"), QStringLiteral("120 "));
    same("Zs: narrow no-break space inside", QStringLiteral("1\u202F20"), QStringLiteral("1 20"));
    // The minus sign and the dashes: a minus; the other plus signs: a plus.
    same("minus sign", QStringLiteral("\u2212120"), QStringLiteral("-120"));
    same("minus sign in the exponent", QStringLiteral("6e\u22121"), QStringLiteral("6e-1"));
    same("hyphen", QStringLiteral("\u201060"), QStringLiteral("-60"));
    same("non-breaking hyphen", QStringLiteral("\u201160"), QStringLiteral("-60"));
    same("figure dash", QStringLiteral("\u201260"), QStringLiteral("-60"));
    same("en dash", QStringLiteral("\u201360"), QStringLiteral("-60"));
    same("em dash", QStringLiteral("\u201460"), QStringLiteral("-60"));
    same("horizontal bar", QStringLiteral("\u201560"), QStringLiteral("-60"));
    same("small em dash", QStringLiteral("\uFE5860"), QStringLiteral("-60"));
    same("small hyphen-minus", QStringLiteral("\uFE6360"), QStringLiteral("-60"));
    same("full-width hyphen-minus", QStringLiteral("\uFF0D60"), QStringLiteral("-60"));
    same("full-width plus", QStringLiteral("\uFF0B60"), QStringLiteral("+60"));
    // Line and paragraph separators, and the other line breaks: the first
    // line comes in.
    same("line separator", QStringLiteral("120\u2028"), QStringLiteral("120"));
    row("paragraph separator", QStringLiteral("90\u20295"), QStringLiteral("905"),
        QStringLiteral("90"));
    row("next line", QStringLiteral("75\u008580"), QStringLiteral("7580"), QStringLiteral("75"));
    row("vertical tab", QStringLiteral("75\u000B80"), QStringLiteral("7580"), QStringLiteral("75"));
    row("form feed", QStringLiteral("75\u000C80"), QStringLiteral("7580"), QStringLiteral("75"));
    // Characters that look like the separator: a point's and a comma's own
    // forms are them; other dots and commas are refused.
    same("full-width full stop", QStringLiteral("1\uFF0E5"), QStringLiteral("1.5"));
    same("small full stop", QStringLiteral("1\uFE525"), QStringLiteral("1.5"));
    same("one dot leader", QStringLiteral("1\u20245"), QStringLiteral("1.5"));
    same("full-width comma", QStringLiteral("1\uFF0C5"), QStringLiteral("1,5"));
    row("middle dot", QStringLiteral("1\u00B75"), QStringLiteral("15"), QStringLiteral("60"));
    row("Greek ano teleia", QStringLiteral("1\u03875"), QStringLiteral("15"), QStringLiteral("60"));
    row("dot operator", QStringLiteral("1\u22C55"), QStringLiteral("15"), QStringLiteral("60"));
    row("katakana middle dot", QStringLiteral("1\u30FB5"), QStringLiteral("15"),
        QStringLiteral("60"));
    row("single low quotation mark", QStringLiteral("1\u201A5"), QStringLiteral("15"),
        QStringLiteral("60"));
    row("Arabic decimal separator, not this locale's", QStringLiteral("1\u066B5"),
        QStringLiteral("15"), QStringLiteral("60"));
    row("Arabic thousands separator", QStringLiteral("1\u066C5"), QStringLiteral("15"),
        QStringLiteral("60"));
    row("ideographic full stop", QStringLiteral("1\u30025"), QStringLiteral("15"),
        QStringLiteral("60"));
    // What stays as it is: letters show, and leave the result as it was.
    same("a letter", QStringLiteral("12a"), QStringLiteral("12a"));
}

void TempoEntryTest::theBoxShowsWhatIsComputed()
{
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    for (const Entry how : {Entry::Typed, Entry::Pasted}) {
        const QString& kept = how == Entry::Typed ? typed : pasted;
        const char* route = how == Entry::Typed ? "typed" : "pasted";
        Form1 form;
        QVERIFY(support::ShowAndActivate(form));
        QTest::keyClicks(form.txt_BPM, QStringLiteral("60"));
        const QString before = form.Label1->text();
        QCOMPARE(before, CoreResult(10, QStringLiteral("60")));
        QTest::keyClick(form.txt_BPM, Qt::Key_A, Qt::ControlModifier);
        QSignalSpy edits(form.txt_BPM, &QLineEdit::textChanged);
        Enter(form.txt_BPM, how, input);
        const QString shown = form.txt_BPM->text();
        if (shown != kept)
            QFAIL(qPrintable(QStringLiteral("%1: the box shows %2, not %3")
                                 .arg(QLatin1String(route), shown, kept)));
        // The result is the one for the text shown, or, where that is not a
        // number, the one for the last text of the box that was.
        QString wanted = before;
        for (const QList<QVariant>& edit : edits) {
            const QString result = CoreResult(10, edit.at(0).toString());
            if (!result.isEmpty() || edit.at(0).toString().isEmpty())
                wanted = result;
        }
        if (form.Label1->text() != wanted)
            QFAIL(qPrintable(
                QStringLiteral("%1: the box shows %2 and the result reads %3")
                    .arg(QLatin1String(route), shown, form.Label1->text().section(u'\n', 1, 1))));
    }
}

RAVOLT_TEST_MAIN(TempoEntryTest)
#include "tempo_entry_test.moc"
