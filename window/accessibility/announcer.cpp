#include "accessibility/announcer.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QStringList>

#include "accessibility/interfaces.h"
#include "controls/tempo_box.h"
#include "controls/tip_slider.h"

namespace ravolt::accessibility {
namespace {

// A musician mostly wants the beat and its half; the other rows are fixed
// multiples of the first and are one review away in the result label.
// Eight lines take some seconds to speak, and the next keystroke would cut
// them off anyway.
QString FirstRows(const QString& result)
{
    return result.split(u'\n').mid(1, 2).join(QStringLiteral(", "));
}

class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(Announcer* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification)
    {
    }
    // Until the first announcement, what the object is for.
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString message = static_cast<Announcer*>(object())->message();
        return message.isEmpty() ? QStringLiteral("Announcements") : message;
    }
};

} // namespace

QAccessibleInterface* AnnouncerInterface(QObject* object)
{
    if (auto* announcer = dynamic_cast<Announcer*>(object))
        return new AnnouncerAccessible(announcer);
    return nullptr;
}

Announcer::Announcer(QWidget& window, const AnnouncedControls& controls,
                     const ravolt::NumberFormat& format)
    : m_controls(controls), m_format(format), m_reset(controls.reset->isChecked()),
      m_rate(controls.rateCaption->text()), m_result(controls.result->text()),
      m_tempo(controls.tempo->text())
{
    // Into the window only now that it is an Announcer: Qt 6.11 reports a
    // new parent to assistive technology at once, and the interface it makes
    // then, kept for the object's life, would be that of a plain widget.
    setParent(&window);
    setObjectName(QStringLiteral("announcer"));
    hide();
    m_quiet.setSingleShot(true);
    m_quiet.setInterval(kQuietMs);
    connect(&m_quiet, &QTimer::timeout, this, &Announcer::announce);
    connect(controls.reset, &QCheckBox::toggled, this, &Announcer::onChanged);
    controls.tempo->installEventFilter(this);
}

// The result on screen is the one of the last recompute that replaced it:
// what it is for is known only as it is written.
void Announcer::recomputed(ravolt::ResultKind outcome)
{
    m_lastKept = outcome == ravolt::ResultKind::Keep;
    if (outcome == ravolt::ResultKind::Replace) {
        m_resultTempo = m_controls.tempo->text().trimmed();
        m_resultRate = m_controls.rate->tipText();
    } else if (outcome == ravolt::ResultKind::Clear) {
        m_resultTempo.clear();
        m_resultRate.clear();
    }
    onChanged();
}

bool Announcer::isKept() const { return m_lastKept && !m_controls.tempo->text().isEmpty(); }

QString Announcer::keptFor() const
{
    if (m_controls.result->text().isEmpty())
        return QStringLiteral("no result");
    return QStringLiteral("the result is for %1 at %2").arg(m_resultTempo, m_resultRate);
}

QString Announcer::stateNow() const
{
    const QString result = m_controls.result->text();
    QString state;
    if (isKept())
        state = m_controls.tempo->text() + QStringLiteral(" is not a number; ") + keptFor();
    else
        state = result.isEmpty() ? QStringLiteral("No result") : FirstRows(result);
    return m_controls.rateCaption->text() + QStringLiteral(". ") + state;
}

// A Tab in the box offers the focus to the slider, which hands it straight
// back: the box keeps the focus, and a reader hears of it only from the
// selection, which is new only when the whole tempo was not selected
// before. Otherwise the user would hear the key and nothing of where the
// focus is.
bool Announcer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_controls.tempo && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Tab &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        const TempoBox* box = m_controls.tempo;
        const bool whole = box->selectedText() == box->text();
        if (whole) {
            QTimer::singleShot(0, this, [this] {
                if (m_controls.tempo->hasFocus()) {
                    m_focusKept = true;
                    onChanged();
                }
            });
        }
    }
    return QWidget::eventFilter(watched, event);
}

// What is said is what the window shows once it has been still for a
// moment. A reader is busy with each key for a while after it, and speaks an
// announcement only when it gets to it: one sent between two quick keys
// came after the second, naming a figure gone from the screen, and every
// key of a burst had its own. An edit with Reset checked recomputes twice,
// and a drag many times per event, which the wait takes together too.
void Announcer::onChanged()
{
    // With no assistive technology listening there is no one to tell: the
    // texts are only kept (two shared copies), so that what is said once a
    // reader starts is what changed. The announcing was 3% of a keystroke.
    if (!QAccessible::isActive()) {
        m_reset = m_controls.reset->isChecked();
        m_rate = m_controls.rateCaption->text();
        m_result = m_controls.result->text();
        m_tempo = m_controls.tempo->text();
        m_keptSaid = isKept();
        m_rateHeld = m_copied = m_focusKept = false;
        return;
    }
    const QString tempo = m_controls.tempo->text();
    const bool hesitating =
        isKept() && tempo != m_tempo && ravolt::MayBecomeNumber(tempo.toStdString(), m_format);
    m_quiet.start(hesitating ? kHesitationMs : kQuietMs);
}

// A Page key at either end changes nothing, and silence would leave the
// user unsure whether the key was heard.
void Announcer::rateHeld()
{
    m_rateHeld = true;
    onChanged();
}

void Announcer::resultCopied()
{
    m_copied = true;
    onChanged();
}

void Announcer::announce()
{
    const bool reset = m_controls.reset->isChecked();
    const QString rate = m_controls.rateCaption->text();
    const QString result = m_controls.result->text();
    const QString tempo = m_controls.tempo->text();
    const bool kept = isKept();
    QStringList said;
    if (m_focusKept) {
        const QString name = m_controls.tempo->accessibleName();
        said << (tempo.isEmpty()
                     ? name + QStringLiteral(": empty")
                     : name + QStringLiteral(": ") + tempo + QStringLiteral(" selected"));
    }
    if (m_copied)
        said << QStringLiteral("Result copied");
    if (reset != m_reset)
        said << (reset ? QStringLiteral("Reset checked") : QStringLiteral("Reset not checked"));
    bool rateSaid = true;
    if (m_rateHeld) {
        const bool top = m_controls.rate->value() == m_controls.rate->maximum();
        said << rate + (top ? QStringLiteral(", the highest") : QStringLiteral(", the lowest"));
    } else if (rate != m_rate) {
        said << rate;
    } else {
        rateSaid = false;
    }
    if (kept) {
        // Figures beside a tempo they were not computed from are never said
        // without what they are for; a new rate leaves them as they were.
        if (tempo != m_tempo || !m_keptSaid) {
            QString part = tempo + QStringLiteral(" is not a number; ") + keptFor();
            if (result != m_result && !result.isEmpty())
                part += QStringLiteral(": ") + FirstRows(result);
            said << part;
        } else if (rateSaid && !result.isEmpty()) {
            said << QStringLiteral("The result is still for %1 at %2")
                        .arg(m_resultTempo, m_resultRate);
        }
    } else if (result != m_result || m_keptSaid) {
        // A number back after one that was not: its result, even if the
        // same, so that the user knows the tempo is read again.
        said << (result.isEmpty() ? QStringLiteral("Result cleared") : FirstRows(result));
    }
    m_reset = reset;
    m_rate = rate;
    m_result = result;
    m_tempo = tempo;
    m_keptSaid = kept;
    m_rateHeld = m_copied = m_focusKept = false;
    if (said.isEmpty())
        return;
    m_message = said.join(QStringLiteral(". "));
    // The name first, so that a reader that keeps names in a cache has the
    // new one when it reads the notification.
    QAccessibleEvent renamed(this, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&renamed);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QAccessibleAnnouncementEvent announcement(this, m_message);
    QAccessible::updateAccessibility(&announcement);
#else
    QAccessibleEvent shown(this, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
#endif
}

} // namespace ravolt::accessibility
