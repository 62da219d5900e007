// The "Working" window: a small animation and one status line while a file
// is read or decoded.
#pragma once

#include <QDialog>

class QStatusBar;
class QTimer;

namespace pex::app {

class CopyAnimation;

class TWorkingForm : public QDialog {
    Q_OBJECT
public:
    explicit TWorkingForm(QWidget* parent);
    // Shows the text, shows the window (animation running) and lets pending events run.
    void showProgress(const QString& text);
    void hideWorking();
    QString statusText() const;

private:
    CopyAnimation* animation_;
    QStatusBar* StatBar;
};

}  // namespace pex::app
