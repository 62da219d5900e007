/*
 * Turns SC1801 response bytes into the announced data length, the byte count of a point (from its
 * type bit) and one readable line per point.
 */
#include "protocols/sc1801/sc1801Defs.h"

namespace pex::sc1801 {

int32_t announcedLength(uint8_t byte3, uint8_t byte4) { return (byte3 & 0x3F) << 6 | (byte4 & 0x3F); }

int32_t pointSize(uint8_t b0) { return (b0 & statusPointBit) ? statusPointBytes : analogPointBytes; }

std::string pointText(const uint8_t* p) {
    // The card joins bits 0-1 of byte 0 above bits 4-5 of byte 1: p[0]=0x02 and p[1]=0x35 give
    // card 8|3 = 11, point 5.
    const int card = (p[0] & 3) << 2 | (p[1] >> 4 & 3);
    int point = p[1] & 0x0F;
    if (p[0] & statusPointBit) {
        point |= (p[0] >> 2 & 1) << 4;
        return "Status card: " + std::to_string(card) + " Point: " + std::to_string(point) + " = " +
               ((p[0] & 0x10) ? "-1" : "0") + ((p[0] & 0x08) ? " (changed)" : "");
    }
    return "Analog card: " + std::to_string(card) + " Point: " + std::to_string(point) + " = " +
           std::to_string((p[2] & 0x3F) * 64 + (p[3] & 0x3F));
}

}  // namespace pex::sc1801
