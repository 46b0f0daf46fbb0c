// Everything about how the window looks when it is created, one row per
// element, front to back, in the units of its design: twips (15 to a pixel at
// 96 dpi) for places and sizes, pixels for line widths, RGB bytes for colours.
#pragma once

#include <QFont>
#include <QRgb>

#include <array>
#include <string_view>

namespace ravolt::layout {

constexpr int kTwipsPerPixel = 15;

// The one conversion from twips to logical pixels, to the nearest pixel.
constexpr int Px(int twips)
{
    const int half = kTwipsPerPixel / 2;
    return twips >= 0 ? (twips + half) / kTwipsPerPixel : -((-twips + half) / kTwipsPerPixel);
}

constexpr int kClientWidth = 4005;
constexpr int kClientHeight = 3825;
// The client area in logical pixels, for everyone who needs the window's size.
constexpr int kClientWidthPx = Px(kClientWidth);
constexpr int kClientHeightPx = Px(kClientHeight);
constexpr QRgb kWindowColour = qRgb(241, 205, 0);

enum class Font {
    Own,         // the control's own
    Default,     // "MS Sans Serif" 8.25 pt
    DefaultBold, // the same, bold
    Heading,     // "Arial" 20.25 pt bold
};

// The fonts of the design, with their stand-ins where a face is missing.
QFont FontFor(Font font);

struct Twips {
    int x = 0;
    int y = 0;
};

// Controls and labels are child widgets, found by name; lines and the
// rectangle are painted by the window itself, beneath every child.
enum class Kind { CheckBox, Slider, TextBox, Label, Line, Rectangle };

struct Element {
    const char* name;
    Kind kind;
    Twips at = {};   // left, top; a line's start
    Twips size = {}; // width, height
    Twips to = {};   // a line's end
    QRgb back = 0;   // 0: transparent, or the control's own
    QRgb fore = 0;   // text, or a line's colour
    QRgb border = 0;
    int penPixels = 0; // width of a line or a border
    Font font = Font::Own;
    const char* text = nullptr;
};

constexpr QRgb kMaroon = qRgb(128, 0, 0);
constexpr QRgb kRed = qRgb(192, 0, 0);

// clang-format off
inline constexpr std::array<Element, 11> kElements{{
    {.name = "Check1",  .kind = Kind::CheckBox,  .at = {240, 1440},  .size = {735, 195},
     .back = kWindowColour,     .fore = kMaroon,           .font = Font::Default,     .text = "Reset"},
    {.name = "Slider1", .kind = Kind::Slider,    .at = {1080, 1200}, .size = {2655, 480}},
    {.name = "txt_BPM", .kind = Kind::TextBox,   .at = {1080, 720},  .size = {2655, 285},
     .back = qRgb(255, 128, 0), .fore = qRgb(255, 255, 0), .font = Font::DefaultBold, .text = ""},
    {.name = "Line2",   .kind = Kind::Line,      .at = {-240, 3570}, .to = {4200, 3570},
     .fore = qRgb(255, 224, 81), .penPixels = 1},
    {.name = "Line1",   .kind = Kind::Line,      .at = {-120, 1800}, .to = {4320, 1800},
     .fore = qRgb(255, 255, 0),  .penPixels = 2},
    {.name = "Label5",  .kind = Kind::Label,     .at = {2775, 3600}, .size = {1170, 195},
     .fore = kMaroon, .font = Font::Default,     .text = "Ravolt team"},
    {.name = "Label4",  .kind = Kind::Label,     .at = {240, 1200},  .size = {390, 195},
     .fore = kMaroon, .font = Font::Default,     .text = "Rate:"},
    {.name = "Label3",  .kind = Kind::Label,     .at = {322, 60},    .size = {3360, 480},
     .fore = kRed,    .font = Font::Heading,     .text = "Ravolt"},
    {.name = "Shape1",  .kind = Kind::Rectangle, .at = {-360, -240}, .size = {5415, 855},
     .back = qRgb(255, 255, 0), .border = qRgb(255, 0, 0), .penPixels = 2},
    {.name = "Label2",  .kind = Kind::Label,     .at = {240, 720},   .size = {435, 195},
     .fore = kMaroon, .font = Font::Default,     .text = "BPM: "},
    {.name = "Label1",  .kind = Kind::Label,     .at = {240, 1920},  .size = {435, 195},
     .fore = kRed,    .font = Font::DefaultBold, .text = "Ravolt:"},
}};
// clang-format on

constexpr bool IsPainted(const Element& e)
{
    return e.kind == Kind::Line || e.kind == Kind::Rectangle;
}

// The row of the element with this name, found while compiling.
constexpr const Element& Named(std::string_view name)
{
    for (const Element& e : kElements) {
        if (name == e.name)
            return e;
    }
    throw "no element of that name";
}

} // namespace ravolt::layout
