// The pcap import settings: address and port filters, the filter's role, and
// the clock capture times are shown in.
#pragma once

#include <QDialog>

#include <array>

#include "core/definitions.h"
#include "core/options.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace pex::app {

class RadioGroup;

class Tfiletype_pcap_config_form : public QDialog {
    Q_OBJECT
public:
    explicit Tfiletype_pcap_config_form(QWidget* parent);
    void loadFrom(const PcapOptions& p);
    PcapOptions settings() const;
    // The protocol whose server ports give directions when no address filter does.
    void setProtocol(supported_protocols p);

    QCheckBox* ipv4FilterCB;
    std::array<QSpinBox*, 4> byteEdit;  // byte1Edit .. byte4edit
    QCheckBox* ipv6FilterCB;
    std::array<QLineEdit*, 8> word;  // word[7] is the leftmost group
    RadioGroup* MasterOrRemoteSelect;
    QCheckBox* portFilterCB;
    QSpinBox* portFilterEdit;
    RadioGroup* TimeZoneRG;  // capture times: local time with the zone, or UTC
    QLabel* directionRule;  // which rule gives packets their direction

private:
    void showDirectionRule();
    supported_protocols protocol_ = protocolHEXASCII;
};

}  // namespace pex::app
