#include "form1.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QIcon>
#include <QIconEngine>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QResource>
#include <QShortcut>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "accessibility.h"
#include "fixed_size_window.h"
#include "layout.h"
#include "reset_box.h"
#include "tip_slider.h"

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

// The window icon from the raw pixels built into the program: no image is
// decoded and no image plugin is looked for. The bytes are copied, as a
// resource promises no alignment for 32-bit pixels.
//
// Qt's xcb plugin fills _NET_WM_ICON by asking the icon for each of its
// availableSizes() at the application's scale, and Qt's own engine lists
// device sizes there: at 2x the 16 px rendering went out as 32, and no entry
// was 16 or 48. This engine lists each rendering at its size in logical
// pixels and answers with the rendering of the device size asked, so that
// the window system gets the renderings themselves at any scale.
QIcon WindowIcon()
{
    class Renderings final : public QIconEngine {
      public:
        QList<QPixmap> pixmaps; // by ascending size

        QIconEngine* clone() const override { return new Renderings(*this); }
        bool isNull() override { return pixmaps.isEmpty(); }
        QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
        {
            QList<QSize> sizes;
            for (const QPixmap& p : pixmaps)
                sizes.append((QSizeF(p.size()) / qApp->devicePixelRatio()).toSize());
            return sizes;
        }
        // The smallest rendering as big as asked, give or take the pixel a
        // fractional scale's rounding costs, shrunk if bigger than that; the
        // largest if none is as big.
        QPixmap pixmap(const QSize& size, QIcon::Mode, QIcon::State) override
        {
            for (const QPixmap& p : pixmaps) {
                if (p.width() + 1 < size.width())
                    continue;
                if (p.width() <= size.width() + 1)
                    return p;
                return p.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
            }
            return pixmaps.isEmpty() ? QPixmap() : pixmaps.last();
        }
        QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override
        {
            return pixmap(size, mode, state).size();
        }
        void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
                   QIcon::State state) override
        {
            const QSize device = rect.size() * painter->device()->devicePixelRatioF();
            painter->drawPixmap(rect, pixmap(device, mode, state));
        }
    };

    // Whatever sizes the build rendered: each file is a square of 4-byte
    // pixels. The folder holds nothing else: a name filter and QDir's sorting
    // cost about 0.2 ms at start.
    auto* icon = new Renderings;
    const QDir dir(QStringLiteral(":/ravolt/icon"));
    for (const QString& name : dir.entryList(QDir::Files, QDir::NoSort)) {
        const QResource pixels(dir.filePath(name));
        const int size = qRound(std::sqrt(pixels.size() / 4.0));
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        if (size == 0 || pixels.size() != image.sizeInBytes())
            continue; // a broken build; a window without an icon still works
        std::memcpy(image.bits(), pixels.data(), static_cast<std::size_t>(image.sizeInBytes()));
        icon->pixmaps.append(QPixmap::fromImage(std::move(image)));
    }
    std::sort(icon->pixmaps.begin(), icon->pixmaps.end(),
              [](const QPixmap& a, const QPixmap& b) { return a.width() < b.width(); });
    return QIcon(icon);
}

} // namespace

Form1::Form1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    m_format.decimalSeparator = QLocale::system().decimalPoint().toStdString();
    createControls();
    placeControls();
    connectControls();
    Form1_Load();
    ravolt::accessibility::AnnounceChanges(*this);
}

void Form1::createControls()
{
    txt_BPM = new TempoBox(this);
    Check1 = new ResetBox(this);
    Slider1 = new TipSlider(this);
    Label1 = new QLabel(this);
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

    Slider1->setRange(1, 20);
    Slider1->setValue(10);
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
    // Qt opens a context menu from the Menu key by itself, not from Shift+F10.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), txt_BPM);
    menuKey->setContext(Qt::WidgetShortcut);
    connect(menuKey, &QShortcut::activated, this, [this] {
        txt_BPM_ContextMenu(txt_BPM->inputMethodQuery(Qt::ImCursorRectangle).toRect().center());
    });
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
        // the user left; it is not a new arrival in the box.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            txt_BPM_GotFocus();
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
    emit recomputed();
}

void Form1::Form1_Load() { Ravolt(); }

void Form1::txt_BPM_Change()
{
    const CaptionSizing sizing(*this);
    Ravolt();
    if (Check1->isChecked())
        Slider1->setValue(10);
}

void Form1::txt_BPM_GotFocus()
{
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
        m_copyResult = m_resultMenu->addAction(QStringLiteral("Copy"));
        connect(m_copyResult, &QAction::triggered, this,
                [this] { QGuiApplication::clipboard()->setText(Label1->text()); });
    }
    m_copyResult->setEnabled(!Label1->text().isEmpty());
    m_resultMenu->popup(Label1->mapToGlobal(at));
}

// The tempo box's own menu, with the result's copy below its entries; like
// the result's menu, a popup that leaves the box's selection as it was.
void Form1::txt_BPM_ContextMenu(const QPoint& at)
{
    QMenu* menu = txt_BPM->createStandardContextMenu();
    menu->setObjectName(QStringLiteral("tempoMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addSeparator();
    QAction* copy = menu->addAction(QStringLiteral("Copy result"));
    copy->setEnabled(!Label1->text().isEmpty());
    connect(copy, &QAction::triggered, this,
            [this] { QGuiApplication::clipboard()->setText(Label1->text()); });
    menu->popup(txt_BPM->mapToGlobal(at));
}

// A write of the slider's value by the program: Change and Ravolt follow,
// and the focus and the selection stay in the box.
void Form1::txt_BPM_PageKey(bool up)
{
    Slider1->triggerAction(up ? QAbstractSlider::SliderSingleStepAdd
                              : QAbstractSlider::SliderSingleStepSub);
}
