/*
 * Provides a non-blocking progress window made of a status line and a looping animation of a sheet
 * flying between two folders. CopyAnimation advances a frame counter on its own timer and repaints
 * from that counter. showProgress sets the text, and on the first call centres the window on its
 * parent, shows it and starts the timer. It then runs pending events so the text and frames can
 * paint. hideWorking stops the timer before hiding the window.
 */
#include "app/WorkingUnit.h"

#include <QApplication>
#include <QPainter>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

namespace pex::app {

// A sheet of paper flying from one folder to the other, looping.
class CopyAnimation : public QWidget {
public:
    explicit CopyAnimation(QWidget* parent) : QWidget(parent) {
        setFixedSize(272, 60);
        timer_.setInterval(60);
        connect(&timer_, &QTimer::timeout, this, [this] {
            // The counter cycles 0..19, so at 60 ms a tick one flight lasts 1.2 s and then
            // restarts at the left folder.
            step_ = (step_ + 1) % 20;
            update();
        });
    }
    void start() { timer_.start(); }
    void stop() { timer_.stop(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        auto folder = [&](int x) {
            p.setPen(QColor(120, 90, 20));
            p.setBrush(QColor(240, 200, 90));
            p.drawRect(x, 24, 44, 30);
            p.drawRect(x, 18, 18, 6);
        };
        folder(16);
        folder(width() - 60);
        // f runs from 0 to 1. With the fixed width of 272, x goes from 40 to 212. y is a parabola:
        // it is 22 at both ends and 22 - 18 = 4 at f = 0.5, so the sheet rises 18 px mid-flight.
        const double f = step_ / 19.0;
        const double x = 40 + f * (width() - 100);
        const double y = 22 - 18 * 4 * f * (1 - f);
        p.setPen(Qt::darkGray);
        p.setBrush(Qt::white);
        p.drawRect(QRectF(x, y, 16, 20));
        p.drawLine(QPointF(x + 3, y + 6), QPointF(x + 13, y + 6));
        p.drawLine(QPointF(x + 3, y + 10), QPointF(x + 13, y + 10));
        p.drawLine(QPointF(x + 3, y + 14), QPointF(x + 10, y + 14));
    }

private:
    QTimer timer_;
    int step_ = 0;
};

TWorkingForm::TWorkingForm(QWidget* parent) : QDialog(parent) {
    setObjectName("WorkingForm");
    setWindowTitle("Working");
    // Only the title hint is set together with CustomizeWindowHint, so the window shows a title
    // bar without the usual system buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    animation_ = new CopyAnimation(this);
    layout->addWidget(animation_, 0, Qt::AlignHCenter);
    StatBar = new QStatusBar(this);
    StatBar->setObjectName("StatBar");
    StatBar->setSizeGripEnabled(false);
    layout->addWidget(StatBar);
    setFixedSize(320, 110);
}

void TWorkingForm::showProgress(const QString& text) {
    StatBar->showMessage(text);
    if (!isVisible()) {
        // Centring happens only when the window becomes visible, so repeated calls do not move a
        // window that is already shown.
        if (auto* p = parentWidget()) move(p->geometry().center() - rect().center());
        show();
        animation_->start();
    }
    // Lets the new status text and any pending animation frames paint before returning to the
    // caller.
    QApplication::processEvents();
}

void TWorkingForm::hideWorking() {
    animation_->stop();
    hide();
}

QString TWorkingForm::statusText() const { return StatBar->currentMessage(); }

}  // namespace pex::app
