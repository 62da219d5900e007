// Runs the window test classes; with an argument, only the class of that name.
#include <QApplication>
#include <QtTest>

#include <functional>
#include <memory>
#include <vector>

QObject* makeCommandLineTest();
QObject* makeMainWindowTest();
QObject* makeParsedViewTest();
QObject* makeSettingsTest();
QObject* makeDialogsTest();
QObject* makeModbusFlavorsTest();
QObject* makeSearchTest();

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The optional first argument names one test class, matched exactly against className, e.g.
    // "SettingsTest".
    const QString only = argc > 1 ? QString(argv[1]) : QString();
    const std::vector<std::function<QObject*()>> factories = {makeCommandLineTest, makeMainWindowTest,
                                                              makeParsedViewTest, makeSettingsTest, makeDialogsTest,
                                                              makeModbusFlavorsTest, makeSearchTest};
    int status = 0;
    bool ran = false;
    for (const auto& make : factories) {
        // Every factory is called even for skipped classes; unique_ptr deletes each object at the
        // end of its turn.
        std::unique_ptr<QObject> test(make());
        if (!only.isEmpty() && only != test->metaObject()->className()) continue;
        ran = true;
        // qExec gets only the program name, so the class name is never parsed as a QTest option.
        char* args[] = {argv[0]};
        // OR-ing keeps status nonzero once any class has failed.
        status |= QTest::qExec(test.get(), 1, args);
    }
    // Status 2 means that no class matched the given name.
    return ran ? status : 2;
}
