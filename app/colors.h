// The colours dialog: page text, query text and the background colours.
#pragma once

#include <QComboBox>
#include <QDialog>

#include "core/options.h"

namespace pex::app {

// A choice among the named colours (and the system colours for backgrounds).
class ColorBox : public QComboBox {
    Q_OBJECT
public:
    ColorBox(bool withSystemColors, QWidget* parent);
    void setSelected(uint32_t rgb);
    uint32_t selected() const;

private:
    void addColor(const QString& name, uint32_t rgb);
    int customIndex_ = -1;
    uint32_t lastRgb_ = 0;
};

class TColorsForm : public QDialog {
    Q_OBJECT
public:
    explicit TColorsForm(QWidget* parent);
    void loadFrom(const ColorSettings& c);
    ColorSettings colors() const;

    ColorBox* MasterColor;
    ColorBox* RemoteColor;
    ColorBox* SearchMatchBackground;
    ColorBox* TimestampBackgroundQ;
    ColorBox* TimestampBackgroundR;
    ColorBox* ErrorBackground;
    ColorBox* SelectedBackground;
};

}  // namespace pex::app
