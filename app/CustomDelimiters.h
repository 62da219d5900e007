// The custom delimiters dialog: three query and three response markers of
// data lines, switched on or off.
#pragma once

#include <QDialog>

#include <array>
#include <functional>

#include "core/options.h"

class QCheckBox;
class QLineEdit;

namespace pex::app {

class TCustomDelimitersForm : public QDialog {
    Q_OBJECT
public:
    // target: the delimiters the text reader uses; save: writes the settings file.
    TCustomDelimitersForm(QWidget* parent, DelimiterSettings& target, std::function<void()> save);
    void loadFrom(const DelimiterSettings& d);
    // Copies the edits, trimmed, into the delimiters and saves the section.
    void UpdateDelimiters();

    QCheckBox* UseCustomCB;
    std::array<QLineEdit*, 3> TxDelim;
    std::array<QLineEdit*, 3> RxDelim;

protected:
    void done(int r) override;

private:
    DelimiterSettings& target_;
    std::function<void()> save_;
};

}  // namespace pex::app
