// pexiton: the command line for a command, help or version; the window otherwise.
#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/MainUnit.h"
#include "cli/cli.h"

namespace {

// PEXITON_BENCH=1: report when the "Parsed" page is shown after the command
// line ran, scroll to the end and back, and end.
void benchReport(pex::app::TMainForm& w, QElapsedTimer& clock) {
    const qint64 shown = clock.elapsed();
    auto* view = w.parsedPage();
    QElapsedTimer t;
    t.start();
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    view->viewport()->repaint();
    const qint64 toEnd = t.restart();
    view->verticalScrollBar()->setValue(0);
    view->viewport()->repaint();
    const qint64 back = t.elapsed();
    std::fprintf(stderr, "shown_ms=%lld scroll_end_ms=%lld scroll_back_ms=%lld lines=%d\n", shown, toEnd, back,
                 w.session().parsed.lineCount());
}

// Whether Qt has somewhere to show the window: an X or Wayland display, or a
// platform named in QT_QPA_PLATFORM (offscreen for tests).
bool displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (const char* v = std::getenv(name); v && *v) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Commands, help and version never open the window (nor need a display).
    if (const std::vector<std::string> args(argv + 1, argv + argc); !pex::opensWindow(args))
        return pex::runCli(args, std::cin, std::cout, std::cerr);
    if (!displayAvailable()) {
        std::cerr << "pexiton: cannot open the window: no display (pexiton decode FILE prints the page)\n";
        return 2;
    }
    QElapsedTimer clock;
    clock.start();
    QApplication app(argc, argv);
    QApplication::setApplicationName("pexiton");
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);

    pex::app::TMainForm window;
    const bool bench = qEnvironmentVariableIntValue("PEXITON_BENCH") == 1;
    if (bench) window.messageHook = [](const QString& title, const QString& text) {
        std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
    };
    window.startUp(args);
    if (window.quitRequested()) return 1;
    if (bench) {
        QApplication::processEvents();
        benchReport(window, clock);
        return 0;
    }
    return app.exec();
}
