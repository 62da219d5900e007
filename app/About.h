// The About box: program name, version strings, version history on request
// and the terms acknowledgement.
#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QPlainTextEdit;

namespace pex::app {

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    // save: writes the "Customer" section (called on closing).
    TAboutBox(QWidget* parent, std::function<void(bool accepted)> save);
    bool termsAccepted() const;
    void setTermsAccepted(bool on);
    // Shows the version history and grows the window below it.
    void showHistory();

    QCheckBox* AcceptTermsCB;
    QLabel* CopyrightLabel;
    QLabel* VersionLabel;
    QLabel* HistoryLink;
    QPlainTextEdit* HistoryMemo;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void done(int r) override;

private:
    std::function<void(bool)> save_;
};

}  // namespace pex::app
