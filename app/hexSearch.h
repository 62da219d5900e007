// The protocol search of the HEX-ASCII dump ("Search"): up to eight bytes in
// hexadecimal, or up to 50 characters. Shown without blocking.
#pragma once

#include <QDialog>

#include <array>

#include "search/criteria.h"

class QLineEdit;
class QPushButton;
class QWidget;

namespace pex::app {

class RadioGroup;

class ThexSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit ThexSearchForm(QWidget* parent);
    // The pattern as the HEX-ASCII search's criteria read it: the hexadecimal
    // edits up to the first empty one, or the characters.
    CriteriaInput input() const;

    RadioGroup* searchType;
    std::array<QLineEdit*, 8> hexEdits;  // hexEdit1 .. hexEdit8
    QLineEdit* asciiEdit;
    QPushButton* clearBtn;
    QPushButton* SearchBtn;
    QPushButton* CancelBtn;

signals:
    void searchRequested();

private:
    void showType(int item);
    QWidget* hexRow_;
};

}  // namespace pex::app
