// "Plain Text Search": a text sought in the page shown, forward or backward.
// Shown without blocking the main window.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pex::app {

class RadioGroup;

class TtextSearchForm : public QDialog {
    Q_OBJECT
public:
    explicit TtextSearchForm(QWidget* parent);
    bool forward() const;

    RadioGroup* DirectionRG;
    QLineEdit* TextEdit;
    QPushButton* SearchBtn;
    QPushButton* CancelBtn;
    QLabel* notFoundLabel;

signals:
    // "Search": the text and the direction chosen.
    void searchRequested(const QString& text, bool forward);

protected:
    void showEvent(QShowEvent* e) override;
};

}  // namespace pex::app
