/*
 * Edits PcapOptions through a set of controls. They cover an IPv4 filter of four byte spin boxes,
 * an IPv6 filter of eight hexadecimal group edits, the filter address's role, a port filter and
 * the capture clock. loadFrom and settings convert field by field in both directions. A label
 * shows directionRuleText for the current settings and protocol. It is refreshed on load, on
 * setProtocol and when either address filter box is toggled. The constructor ends by loading the
 * default PcapOptions.
 */
#include "app/filetype_pcap_config.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/RadioGroup.h"
#include "import/filetype_pcap_io.h"

namespace pex::app {

Tfiletype_pcap_config_form::Tfiletype_pcap_config_form(QWidget* parent) : QDialog(parent) {
    setObjectName("filetype_pcap_config_form");
    setWindowTitle("pcap file import config");
    auto* layout = new QVBoxLayout(this);

    ipv4FilterCB = new QCheckBox("Enable IPv4 address filter (Can be master or remote)", this);
    ipv4FilterCB->setObjectName("ipv4FilterCB");
    layout->addWidget(ipv4FilterCB);
    auto* v4 = new QHBoxLayout;
    static const char* byteNames[4] = {"byte1Edit", "byte2edit", "byte3edit", "byte4edit"};
    for (size_t i = 0; i < 4; ++i) {
        byteEdit[i] = new QSpinBox(this);
        byteEdit[i]->setRange(0, 255);
        byteEdit[i]->setObjectName(byteNames[i]);
        v4->addWidget(byteEdit[i]);
        if (i < 3) v4->addWidget(new QLabel(".", this));
    }
    v4->addStretch();
    layout->addLayout(v4);

    ipv6FilterCB = new QCheckBox("Enable IPv6 address filter (Can be master or remote)", this);
    ipv6FilterCB->setObjectName("ipv6FilterCB");
    layout->addWidget(ipv6FilterCB);
    auto* v6 = new QHBoxLayout;
    // Zero to four hexadecimal digits, so each edit holds one 16-bit group; an empty edit reads
    // back as 0.
    const QRegularExpression hex4("[0-9A-Fa-f]{0,4}");
    // Built from w = 7 down to 0, so the leftmost edit is word[7] and the groups appear in written
    // address order.
    for (int w = 7; w >= 0; --w) {
        auto* e = new QLineEdit("0", this);
        e->setObjectName(QString("word%1").arg(w));
        e->setValidator(new QRegularExpressionValidator(hex4, e));
        e->setMaximumWidth(52);
        word[static_cast<size_t>(w)] = e;
        v6->addWidget(e);
        if (w > 0) v6->addWidget(new QLabel(":", this));
    }
    layout->addLayout(v6);

    MasterOrRemoteSelect = new RadioGroup(
        "Is the IP filter the Master (query) or Remote (response) address?  (IPv4 or IPv6)", {"Master", "Remote"}, this);
    MasterOrRemoteSelect->setObjectName("MasterOrRemoteSelect");
    layout->addWidget(MasterOrRemoteSelect);

    portFilterCB = new QCheckBox("Enable IP port filter (send or receive)", this);
    portFilterCB->setObjectName("portFilterCB");
    layout->addWidget(portFilterCB);
    portFilterEdit = new QSpinBox(this);
    portFilterEdit->setRange(0, 65535);
    portFilterEdit->setObjectName("portFilterEdit");
    layout->addWidget(portFilterEdit, 0, Qt::AlignLeft);

    TimeZoneRG = new RadioGroup("Capture times", {"Local time, with the zone", "UTC"}, this);
    TimeZoneRG->setObjectName("TimeZoneRG");
    layout->addWidget(TimeZoneRG);

    directionRule = new QLabel(this);
    directionRule->setObjectName("directionRule");
    layout->addWidget(directionRule);
    connect(ipv4FilterCB, &QCheckBox::toggled, this, [this] { showDirectionRule(); });
    connect(ipv6FilterCB, &QCheckBox::toggled, this, [this] { showDirectionRule(); });

    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    // Loading the defaults also fills the direction label, using protocolHEXASCII until
    // setProtocol is called.
    loadFrom(PcapOptions{});
}

void Tfiletype_pcap_config_form::loadFrom(const PcapOptions& p) {
    ipv4FilterCB->setChecked(p.ipv4Filter);
    for (size_t i = 0; i < 4; ++i) byteEdit[i]->setValue(p.ipv4[i]);
    ipv6FilterCB->setChecked(p.ipv6Filter);
    // word[w] shows ipv6[7 - w], so ipv6[0] is the leftmost group. For example, 2001:db8::1 shows
    // "2001", "DB8", "0", ..., "1" in uppercase without leading zeros.
    for (size_t w = 0; w < 8; ++w) word[w]->setText(QString::number(p.ipv6[7 - w], 16).toUpper());
    MasterOrRemoteSelect->setItemIndex(p.filterIsRemote ? 1 : 0);
    portFilterCB->setChecked(p.portFilter);
    portFilterEdit->setValue(p.port);
    TimeZoneRG->setItemIndex(p.utcTimes ? 1 : 0);
    showDirectionRule();
}

void Tfiletype_pcap_config_form::setProtocol(supported_protocols p) {
    protocol_ = p;
    showDirectionRule();
}

void Tfiletype_pcap_config_form::showDirectionRule() {
    directionRule->setText(QString::fromStdString(directionRuleText(settings(), protocol_)));
}

PcapOptions Tfiletype_pcap_config_form::settings() const {
    PcapOptions p;
    p.ipv4Filter = ipv4FilterCB->isChecked();
    // The spin box ranges, 0..255 here and 0..65535 for the port, keep these narrowing casts
    // lossless.
    for (size_t i = 0; i < 4; ++i) p.ipv4[i] = static_cast<uint8_t>(byteEdit[i]->value());
    p.ipv6Filter = ipv6FilterCB->isChecked();
    // This is the reverse of the mapping in loadFrom; toUInt returns 0 for empty or unparsable
    // text, so such a group becomes 0.
    for (size_t w = 0; w < 8; ++w) p.ipv6[7 - w] = static_cast<uint16_t>(word[w]->text().toUInt(nullptr, 16));
    // Radio index 1 is "Remote"; any other index is taken as Master, and the same holds for UTC
    // below.
    p.filterIsRemote = MasterOrRemoteSelect->itemIndex() == 1;
    p.portFilter = portFilterCB->isChecked();
    p.port = static_cast<uint16_t>(portFilterEdit->value());
    p.utcTimes = TimeZoneRG->itemIndex() == 1;
    return p;
}

}  // namespace pex::app
