#include "form1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <utility>

#include "accessibility/announcer.h"
#include "accessibility/interfaces.h"
#include "controls/reset_box.h"
#include "controls/result_label.h"
#include "controls/tip_slider.h"
#include "design_table.h"
#include "platform/fixed_frame.h"
#include "platform/fixed_size_window.h"
#include "window_icon.h"

using namespace ravolt::layout;

namespace {

void ApplyLook(QWidget* w, const Element& e)
{
    if (e.font != Font::Own)
        w->setFont(FontFor(e.font));
    QPalette p = w->palette();
    const bool isEdit = e.kind == Kind::TextBox;
    if (e.back) {
        // A button fills its background from the Button role, not Window.
        for (auto role : {isEdit ? QPalette::Base : QPalette::Window, QPalette::Button})
            p.setColor(role, QColor::fromRgb(e.back));
        w->setAutoFillBackground(!isEdit);
    }
    if (e.fore) {
        for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
            p.setColor(role, QColor::fromRgb(e.fore));
    }
    w->setPalette(p);
    if (e.text)
        w->setProperty("text", QString::fromLatin1(e.text));
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    const QLocale locale = QLocale::system();
    m_format = ravolt::LocaleNumberFormat(locale.decimalPoint().toStdString(),
                                          locale.groupSeparator().toStdString());
    createControls();
    placeControls();
    connectControls();
    Form1_Load();
    announceChanges();
}

// What assistive technology hears of the window's work, read from the
// controls it is handed by what they are (form1.h maps the design's names).
void Form1::announceChanges()
{
    using ravolt::accessibility::Announcer;
    auto* announcer = new Announcer(*this,
                                    {.tempo = txt_BPM,
                                     .reset = Check1,
                                     .rate = Slider1,
                                     .rateCaption = Label4,
                                     .result = Label1},
                                    m_format);
    connect(this, &Form1::recomputed, announcer, &Announcer::recomputed);
    connect(this, &Form1::rateHeld, announcer, &Announcer::rateHeld);
    connect(this, &Form1::resultCopied, announcer, &Announcer::resultCopied);
}

void Form1::createControls()
{
    txt_BPM = new TempoBox(this);
    Check1 = new ResetBox(this);
    Slider1 = new TipSlider(this);
    Label1 = new ResultLabel(this);
    Label2 = new QLabel(this);
    Label3 = new QLabel(this);
    Label4 = new QLabel(this);
    Label5 = new QLabel(this);
    // The layout's rows name the controls they describe.
    const std::pair<QWidget*, const char*> names[] = {
        {txt_BPM, "txt_BPM"}, {Check1, "Check1"}, {Slider1, "Slider1"}, {Label1, "Label1"},
        {Label2, "Label2"},   {Label3, "Label3"}, {Label4, "Label4"},   {Label5, "Label5"}};
    for (const auto& [widget, name] : names)
        widget->setObjectName(QLatin1String(name));
}

void Form1::placeControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Ravolt"));
    setWindowIcon(WindowIcon());
    FixedSizeWindow::Install(this, QSize(kClientWidthPx, kClientHeightPx));
    ravolt::UseFixedFrame(*this);
    setFont(FontFor(Font::Default));

    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5})
        label->setTextFormat(Qt::PlainText);

    // Back to front, so that each raise() puts an element above those behind.
    for (auto e = kElements.rbegin(); e != kElements.rend(); ++e) {
        if (IsPainted(*e))
            continue; // by paintEvent, beneath every child
        auto* w = findChild<QWidget*>(QLatin1String(e->name), Qt::FindDirectChildrenOnly);
        if (!w)
            continue;
        w->setGeometry(Px(e->at.x), Px(e->at.y), Px(e->size.x), Px(e->size.y));
        ApplyLook(w, *e);
        if (e->kind == Kind::Label)
            w->adjustSize();
        w->raise();
    }

    txt_BPM->setAlignment(Qt::AlignCenter);
    txt_BPM->setMaxCharacters(6);

    Check1->setChecked(true);

    Slider1->setRange(ravolt::kSliderMinimum, ravolt::kSliderMaximum);
    Slider1->setValue(ravolt::kSliderRateOne);
    Slider1->setSingleStep(1);
    Slider1->setPageStep(5);
    Slider1->setTickPosition(QSlider::TicksBelow);
    Slider1->setTickInterval(1);

    setTabOrder(txt_BPM, Slider1);
    setTabOrder(Slider1, Check1);

    // For screen readers: each control has a name, and the captions beside
    // the tempo box and the slider say which control they label, so that a
    // reader can announce the two together rather than one after the other.
    txt_BPM->setAccessibleName(QStringLiteral("BPM"));
    Slider1->setAccessibleName(QStringLiteral("Rate"));
    Check1->setAccessibleName(QStringLiteral("Reset"));
    Label2->setBuddy(txt_BPM);
    Label4->setBuddy(Slider1);
    Label1->setContextMenuPolicy(Qt::CustomContextMenu);
}

void Form1::connectControls()
{
    connect(txt_BPM, &QLineEdit::textChanged, this, &Form1::txt_BPM_Change);
    txt_BPM->installEventFilter(this);
    connect(Check1, &QCheckBox::clicked, this, &Form1::Check1_Click);
    connect(Slider1, &TipSlider::Scroll, this, &Form1::Slider1_Scroll);
    connect(Slider1, &TipSlider::Change, this, &Form1::Slider1_Change);
    connect(Slider1, &TipSlider::GotFocus, this, &Form1::Slider1_GotFocus);
    connect(Label1, &QLabel::customContextMenuRequested, this, &Form1::Label1_ContextMenu);

    txt_BPM->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(txt_BPM, &QLineEdit::customContextMenuRequested, this, &Form1::txt_BPM_ContextMenu);
    connect(txt_BPM, &TempoBox::PageKey, this, &Form1::txt_BPM_PageKey);
}

void Form1::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgb(kWindowColour));

    // The band's border lies inside its rectangle, so of the whole shape
    // only the fill and the lower edge fall inside the window.
    static constexpr const Element& band = Named("Shape1");
    const QRect outer(Px(band.at.x), Px(band.at.y), Px(band.size.x), Px(band.size.y));
    painter.fillRect(outer, QColor::fromRgb(band.border));
    const int b = band.penPixels;
    painter.fillRect(outer.adjusted(b, b, -b, -b), QColor::fromRgb(band.back));

    // Horizontal lines as filled rows of pixels, centred on their coordinate
    // like a pen, so they stay crisp at every scale.
    static constexpr const Element* lines[] = {&Named("Line1"), &Named("Line2")};
    for (const Element* line : lines) {
        const int x1 = Px(line->at.x);
        const int x2 = Px(line->to.x);
        const int y = Px(line->at.y) - line->penPixels / 2;
        painter.fillRect(QRect(x1, y, x2 - x1, line->penPixels), QColor::fromRgb(line->fore));
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == txt_BPM && event->type() == QEvent::FocusIn) {
        // Coming back to the window, or out of a popup, restores the focus
        // the user left; it is not a new arrival in the box. Out of a popup
        // Qt tells assistive technology nothing of it.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::PopupFocusReason)
            ravolt::accessibility::ReportFocusBack(*txt_BPM);
        else if (reason != Qt::ActiveWindowFocusReason)
            txt_BPM_GotFocus();
    }
    if (watched == m_resultMenu && event->type() == QEvent::MouseButtonRelease &&
        std::exchange(m_highlightOnRelease, false)) {
        // After the menu has taken the release as it would without one.
        QMetaObject::invokeMethod(this, &Form1::highlightCopy, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

// Labels size themselves to their text, once the recomputes of one event are
// done: with Reset, a keystroke recomputes twice, and laying out eight lines
// of figures that the second recompute replaces before any paint was a third
// of that keystroke's time.
class Form1::CaptionSizing {
  public:
    explicit CaptionSizing(Form1& form) : m_form(form) { ++m_form.m_captionWrites; }
    ~CaptionSizing()
    {
        if (--m_form.m_captionWrites == 0) {
            m_form.Label4->adjustSize();
            m_form.Label1->adjustSize();
        }
    }
    CaptionSizing(const CaptionSizing&) = delete;
    CaptionSizing& operator=(const CaptionSizing&) = delete;

  private:
    Form1& m_form;
};

void Form1::Ravolt()
{
    const CaptionSizing sizing(*this);
    const QByteArray tempo = txt_BPM->text().toUtf8();
    const auto update = ravolt::ComputeDisplay(
        Slider1->value(),
        std::string_view(tempo.constData(), static_cast<std::size_t>(tempo.size())), m_format);

    Slider1->setTipText(QString::fromStdString(update.sliderTipText));
    Label4->setText(QString::fromStdString(update.rateCaption));
    switch (update.result.kind) {
    case ravolt::ResultKind::Clear:
        Label1->setText(QString());
        break;
    case ravolt::ResultKind::Replace:
        Label1->setText(QString::fromStdString(update.result.text));
        break;
    case ravolt::ResultKind::Keep:
        break;
    }
    emit recomputed(update.result.kind);
}

void Form1::Form1_Load() { Ravolt(); }

void Form1::txt_BPM_Change()
{
    const CaptionSizing sizing(*this);
    Ravolt();
    if (Check1->isChecked())
        Slider1->setValue(ravolt::kSliderRateOne);
}

// The start first, then the length: the caret goes to the start and the
// selection takes it to the end, so the caret moves even when the whole text
// was selected already. A screen reader that hears of no new focus (Tab,
// which the box keeps) presents the box from the caret's move.
void Form1::txt_BPM_GotFocus()
{
    txt_BPM->setCursorPosition(0);
    txt_BPM->setSelection(0, static_cast<int>(txt_BPM->text().size()));
}

void Form1::Check1_Click() { txt_BPM->setFocus(); }

void Form1::Slider1_Scroll() { Ravolt(); }

void Form1::Slider1_Change() { Ravolt(); }

// The box may hold the focus already (Tab, or a press on the slider, never
// let it go): it is received again all the same.
void Form1::Slider1_GotFocus()
{
    if (txt_BPM->hasFocus())
        txt_BPM_GotFocus();
    else
        txt_BPM->setFocus();
}

// The slider would hand the focus straight back, so Tab and Backtab that
// lead to it only offer it: the focus never leaves the box to return, and
// assistive technology never hears that the slider held it.
bool Form1::focusNextPrevChild(bool next)
{
    QWidget* from = focusWidget();
    for (QWidget* w = from; w;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == from)
            break;
        if ((w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()) {
            if (w != Slider1)
                break;
            Slider1->offerFocus();
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// The menu is a popup: while it is open the tempo box keeps its place as
// the focus to return to, and it gets it back with its selection untouched.
void Form1::Label1_ContextMenu(const QPoint& at)
{
    if (!m_resultMenu) {
        m_resultMenu = new QMenu(this);
        m_resultMenu->setObjectName(QStringLiteral("resultMenu"));
        m_resultMenu->setAccessibleName(QStringLiteral("Result"));
        m_copyResult = m_resultMenu->addAction(QStringLiteral("Copy"));
        connect(m_copyResult, &QAction::triggered, this, &Form1::copyResult);
        m_resultMenu->installEventFilter(this);
    }
    m_copyResult->setEnabled(!Label1->text().isEmpty());
    m_resultMenu->popup(Label1->mapToGlobal(at));
    // Its one entry is what the menu is for; a reader that clicked for the
    // user (the label never has the focus) hears it at once. While the
    // button that opened the menu is still down, the entry waits for its
    // release: Qt 6.11 takes a release over a highlighted entry as choosing
    // it, and the result would be copied by the click that only opened the
    // menu.
    m_highlightOnRelease = false;
    if (m_copyResult->isEnabled()) {
        if (QGuiApplication::mouseButtons() == Qt::NoButton)
            m_resultMenu->setActiveAction(m_copyResult);
        else
            m_highlightOnRelease = true;
    }
}

void Form1::highlightCopy()
{
    if (m_resultMenu->isVisible() && m_copyResult->isEnabled() && !m_resultMenu->activeAction())
        m_resultMenu->setActiveAction(m_copyResult);
}

// The tempo box's own menu, with the result's copy below its entries; like
// the result's menu, a popup that leaves the box's selection as it was.
void Form1::txt_BPM_ContextMenu(const QPoint& at)
{
    QMenu* menu = txt_BPM->createEditMenu();
    menu->setObjectName(QStringLiteral("tempoMenu"));
    // Named for its control, so that a reader says whose menu it is.
    menu->setAccessibleName(QStringLiteral("BPM"));
    // Kept until the next one, not deleted on closing: a reader presents
    // the box the focus goes back to in the light of the entry it leaves,
    // and Orca 43, finding that entry gone, said nothing of the box.
    delete std::exchange(m_tempoMenu, menu);
    menu->addSeparator();
    QAction* copy = menu->addAction(QStringLiteral("Copy result"));
    copy->setEnabled(!Label1->text().isEmpty());
    connect(copy, &QAction::triggered, this, &Form1::copyResult);
    txt_BPM->popUpMenu(menu, at);
}

void Form1::copyResult()
{
    QGuiApplication::clipboard()->setText(Label1->text());
    emit resultCopied();
}

// A write of the slider's value by the program: Change and Ravolt follow,
// and the focus and the selection stay in the box.
void Form1::txt_BPM_PageKey(bool up)
{
    const int before = Slider1->value();
    Slider1->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd
                              : QAbstractSlider::SliderSingleStepSub);
    if (Slider1->value() == before)
        emit rateHeld();
}
