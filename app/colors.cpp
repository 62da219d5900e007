/*
 * Colour choice widgets that hold colours as 0xRRGGBB integers. ColorBox is a combo of named
 * colours, optionally followed by system palette colours, ending in a "Custom..." row. Every
 * choice goes through setSelected, which selects a matching row or inserts a new hex-named row
 * just before Custom. lastRgb_ tracks the current colour and is what selected() returns.
 * TColorsForm holds seven boxes, mapped one-to-one to ColorSettings fields by loadFrom and
 * colors().
 */
#include "app/colors.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace pex::app {

namespace {

// The top byte is ignored; for example 0xA6CAF0 gives red 166, green 202, blue 240.
QColor toQColor(uint32_t c) {
    return QColor(static_cast<int>((c >> 16) & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>(c & 0xFF));
}
// Any alpha in the QColor is dropped, so round trips always give a 24-bit value.
uint32_t fromQColor(const QColor& c) {
    return (static_cast<uint32_t>(c.red()) << 16) | (static_cast<uint32_t>(c.green()) << 8) |
           static_cast<uint32_t>(c.blue());
}

// A 24x14 pixmap filled with the colour; the outline at 23x13 with a cosmetic pen covers the
// outermost pixels, giving a one-pixel black border.
QIcon swatch(uint32_t rgb) {
    QPixmap pm(24, 14);
    pm.fill(toQColor(rgb));
    QPainter p(&pm);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 23, 13);
    return QIcon(pm);
}

constexpr struct {
    const char* name;
    uint32_t rgb;
} namedColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x800000},    {"Green", 0x008000},   {"Olive", 0x808000},
    {"Navy", 0x000080},   {"Purple", 0x800080},    {"Teal", 0x008080},    {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0xFF0000},       {"Lime", 0x00FF00},    {"Yellow", 0xFFFF00},
    {"Blue", 0x0000FF},   {"Fuchsia", 0xFF00FF},   {"Aqua", 0x00FFFF},    {"White", 0xFFFFFF},
    {"Money Green", 0xC0DCC0}, {"Sky Blue", 0xA6CAF0}, {"Cream", 0xFFFBF0}, {"Med Gray", 0xA0A0A4},
};

}  // namespace

ColorBox::ColorBox(bool withSystemColors, QWidget* parent) : QComboBox(parent) {
    for (const auto& c : namedColors) addColor(c.name, c.rgb);
    if (withSystemColors) {
        // The palette is read once at construction, so later palette changes do not update these
        // rows.
        const QPalette pal = palette();
        const struct {
            const char* name;
            QPalette::ColorRole role;
        } sys[] = {{"Window", QPalette::Window},       {"Window Background", QPalette::Base},
                   {"Highlight", QPalette::Highlight}, {"Button Face", QPalette::Button},
                   {"Info Background", QPalette::ToolTipBase}};
        for (const auto& s : sys) addColor(s.name, fromQColor(pal.color(s.role)));
    }
    addItem("Custom...");
    // customIndex_ must always point at the Custom row; setSelected keeps this by inserting before
    // it and incrementing it.
    customIndex_ = count() - 1;
    // activated fires on every user pick, even of the current row, so choosing Custom again
    // reopens the picker. A cancelled picker returns an invalid colour, and the previous colour is
    // reselected, which moves the selection off the Custom row.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        if (index != customIndex_) return;
        const QColor c = QColorDialog::getColor(toQColor(lastRgb_), this, "Colors");
        setSelected(c.isValid() ? fromQColor(c) : lastRgb_);
    });
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // Skipping the Custom row keeps lastRgb_ at the previous colour while the picker is open,
        // so the picker starts from it and a cancel can restore it.
        if (index >= 0 && index != customIndex_) lastRgb_ = itemData(index).toUInt();
    });
}

void ColorBox::addColor(const QString& name, uint32_t rgb) { addItem(swatch(rgb), name, QVariant::fromValue(rgb)); }

void ColorBox::setSelected(uint32_t rgb) {
    // Masks off the top byte so stored values with high bits set still match the rows.
    rgb &= 0xFFFFFF;
    for (int i = 0; i < count(); ++i) {
        // The first match wins, so a system colour equal to a named one, such as a white window
        // colour, selects the named row.
        if (i != customIndex_ && itemData(i).isValid() && itemData(i).toUInt() == rgb) {
            setCurrentIndex(i);
            // Set here as well because setCurrentIndex emits no change when the row is already
            // current.
            lastRgb_ = rgb;
            return;
        }
    }
    // A colour outside the lists: keep it as its own entry.
    insertItem(customIndex_, swatch(rgb), QString::asprintf("#%06X", rgb), QVariant::fromValue(rgb));
    // Example: with the 20 named colours and no system colours, Custom is at 20. Inserting #123456
    // puts it at 20 and moves Custom to 21. Selecting the same value again matches the new row
    // instead of inserting another.
    ++customIndex_;
    setCurrentIndex(customIndex_ - 1);
    lastRgb_ = rgb;
}

uint32_t ColorBox::selected() const { return lastRgb_; }

TColorsForm::TColorsForm(QWidget* parent) : QDialog(parent) {
    setObjectName("ColorsForm");
    setWindowTitle("Colors");
    auto* form = new QFormLayout(this);
    // The background flag decides whether a box also offers the system colours; only the five
    // background boxes pass true.
    auto add = [&](ColorBox*& box, const char* name, const char* label, bool background) {
        box = new ColorBox(background, this);
        box->setObjectName(name);
        form->addRow(label, box);
    };
    add(MasterColor, "MasterColor", "Master Messages Foreground Color:", false);
    add(RemoteColor, "RemoteColor", "Remote Messages Foreground Color:", false);
    add(SearchMatchBackground, "SearchMatchBackground", "Background Color of Search Matches:", true);
    add(TimestampBackgroundQ, "TimestampBackgroundQ", "Timestamp Background Color (queries):", true);
    add(TimestampBackgroundR, "TimestampBackgroundR", "Timestamp Background Color (responses):", true);
    add(ErrorBackground, "ErrorBackground", "Error Byte Background Color:", true);
    add(SelectedBackground, "SelectedColor", "Selected Byte Background Color:", true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    form->addRow(buttons);
    // Starts every box at the ColorSettings defaults, so the dialog is valid before any loadFrom
    // call.
    loadFrom(ColorSettings{});
}

void TColorsForm::loadFrom(const ColorSettings& c) {
    MasterColor->setSelected(c.MasterColor);
    RemoteColor->setSelected(c.RemoteColor);
    SearchMatchBackground->setSelected(c.SearchMatchBackground);
    TimestampBackgroundQ->setSelected(c.TimestampBackgroundQ);
    TimestampBackgroundR->setSelected(c.TimestampBackgroundR);
    ErrorBackground->setSelected(c.ErrorBackground);
    SelectedBackground->setSelected(c.SelectedBackground);
}

ColorSettings TColorsForm::colors() const {
    ColorSettings c;
    c.MasterColor = MasterColor->selected();
    c.RemoteColor = RemoteColor->selected();
    c.SearchMatchBackground = SearchMatchBackground->selected();
    c.TimestampBackgroundQ = TimestampBackgroundQ->selected();
    c.TimestampBackgroundR = TimestampBackgroundR->selected();
    c.ErrorBackground = ErrorBackground->selected();
    c.SelectedBackground = SelectedBackground->selected();
    return c;
}

}  // namespace pex::app
