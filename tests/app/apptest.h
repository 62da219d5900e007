// Shared pieces of the window tests: a settings folder of their own and a
// recorder for message and question boxes.
#pragma once

#include <QDialog>
#include <QDir>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

#include "../support/captures.h"
#include "app/MainUnit.h"
#include "settings/IniFile.h"

namespace apptest {

struct Env {
    QTemporaryDir dir;
    QList<QPair<QString, QString>> messages;  // (title, text)
    QList<QPair<QString, QString>> questions;
    bool answer = true;

    QString path(const QString& name) const { return dir.filePath(name); }
    std::string settingsPath() const { return path("Daxmoor/pexiton.ini").toStdString(); }

    // A window on this folder's settings with the About box already accepted,
    // unless the settings file says otherwise.
    std::unique_ptr<pex::app::TMainForm> window() {
        pex::IniFile ini;
        ini.load(settingsPath());
        if (!ini.get("Customer", "AcceptTermsCB.Checked")) {
            ini.set("Customer", "AcceptTermsCB.Checked", "True");
            ini.save(settingsPath());
        }
        auto w = std::make_unique<pex::app::TMainForm>(
            pex::app::AppPaths{settingsPath(), path("data/").toStdString()});
        w->messageHook = [this](const QString& t, const QString& x) { messages.append({t, x}); };
        w->questionHook = [this](const QString& t, const QString& x) {
            questions.append({t, x});
            return answer;
        };
        w->dialogHook = [](QDialog* d) {
            d->show();
            d->accept();
            return 1;
        };
        return w;
    }

    QString writeFile(const QString& name, const QByteArray& content) const {
        QFile f(path(name));
        if (!f.open(QIODevice::WriteOnly)) return {};
        f.write(content);
        return f.fileName();
    }

    pex::IniFile storedSettings() const {
        pex::IniFile ini;
        ini.load(settingsPath());
        return ini;
    }
};

// A Modbus/TCP poll of holding register 10 of unit 1 (10.0.0.1 to 10.0.0.2:502),
// and the answer's first segment: the answer's payload is to be set.
struct ModbusPoll {
    pex::test::PacketSpec poll, answer;
    ModbusPoll() {
        poll.payload = {0, 1, 0, 0, 0, 6, 1, 3, 0, 10, 0, 1};
        answer = poll;
        std::swap(answer.src4, answer.dst4);
        std::swap(answer.sport, answer.dport);
        answer.seq = 500;
    }
};

// Writes the packets as a capture, opens it with Modbus chosen and decodes it.
inline bool openModbusCapture(Env& env, pex::app::TMainForm& w, const std::vector<pex::test::PacketSpec>& packets) {
    pex::test::PcapWriter cap;
    for (const auto& p : packets) cap.add(p);
    w.selectProtocol(pex::protocolMODBUS);
    const QByteArray bytes(reinterpret_cast<const char*>(cap.bytes.data()), qsizetype(cap.bytes.size()));
    if (!w.loadFile(env.writeFile("poll.pcap", bytes))) return false;
    w.decode();
    return true;
}

inline QString exampleFile(const char* name) { return QString(PEX_SOURCE_DIR "/examples/") + name; }

}  // namespace apptest
