// DNP3 secure-authentication objects (group 120) and file-control objects
// (group 70), decoded field by field. S is the object's size; every field is
// a line of its own, counted bytes (MACs, keys, data) are shown in the hex
// column of the line that follows them. All fields little-endian.
//
//   120/1  challenge       seq(4) user(2) mac-alg(1) reason(1) challenge(S-8)
//   120/2  reply           seq(4) user(2) mac(S-6)
//   120/5  key status      seq(4) user(2) wrap(1) status(1) mac-alg(1) len(2) challenge(len) mac(rest)
//   120/7  error           seq(4) user(2) assoc(2) code(1) time(6) text(S-15)
//   120/10 status change   method(1) op(1) seq(4) role(2) interval(2) nameLen(2) keyLen(2) certLen(2)
//                          name key cert
//   120/11 key change req  method(1) nameLen(2) challengeLen(2) name challenge
//   120/12 key change resp seq(4) user(2) nameLen(2) challengeLen(2) name challenge
//   70/3   file command    nameOfs(2) nameLen(2) created(6) perms(2) key(4) size(4) mode(2) block(2) id(2) name
//   70/7   descriptor      nameOfs(2) nameLen(2) type(2) size(4) created(6) perms(2) id(2) name
#include "core/StringUtils.h"
#include "core/session.h"
#include "protocols/dnp3/DNPcode.h"
#include "protocols/dnp3/DNPdefs.h"

namespace pex {

using namespace dnp;

namespace {
// Returned by both formatters whenever garbled is set.
constexpr const char* garbledText = "garbled response";
}

// Reads the object field by field, giving each field but the last its own line through fieldLine
// and returning the last field's text for the caller's line; counted blocks are skipped so their
// bytes fall in the hex column of the line that follows, and an object failing its size check
// consumes nothing and sets garbled.
std::string DnpDecoder::formatSecure(int kind, int64_t size, bool& garbled) {
    auto num = [&](int n) { return std::to_string(readUnsigned(n)); };
    auto seq = [&] { fieldLine("Seq: " + num(4)); };
    auto user = [&] { fieldLine("User: " + num(2)); };
    auto counted = [&](const std::string& title, int64_t n) {
        // The n bytes are consumed here and only their count is named.
        skipBytes(n);
        return title + " (len=" + std::to_string(n) + ")";
    };
    auto userName = [&](int64_t n) { fieldLine("Username \"" + readChars(n) + "\""); };
    // Fixed part and the variable parts a size check needs.
    auto tooSmall = [&](int64_t fixedBytes, int64_t variable = 0) {
        // Compares the variable part with size - fixedBytes only once size reaches the fixed part,
        // so the difference is never negative: a key status object of size 20 with challenge
        // length 10 fails, since 10 > 20 - 11.
        if (size >= fixedBytes && variable <= size - fixedBytes) return false;
        garbled = true;
        return true;
    };

    switch (kind) {
        case 47:
            // The challenge fills whatever follows the 8 fixed bytes, so size 8 gives an empty
            // challenge.
            if (tooSmall(8)) return garbledText;
            seq();
            user();
            fieldLine(std::string("HMAC alg: ") + macAlgorithmText(readByte()));
            fieldLine(std::string("Reason: ") + challengeReasonText(readByte()));
            return counted("Challenge Data", size - 8);
        case 48:
            if (tooSmall(6)) return garbledText;
            seq();
            user();
            return counted("MAC Value", size - 6);
        case 49:
            // This kind has no size check and always reads the 4-byte sequence and the 2-byte
            // user.
            seq();
            return "User: " + num(2);
        case 50: {
            // The challenge length sits after seq, user and three one-byte fields, at offset 9,
            // and is peeked so the fields below can still read it in order.
            const auto len = static_cast<int64_t>(peekUnsigned(9, 2));
            // Below 11 bytes the length is not counted, so the fixed part alone decides.
            if (tooSmall(11, size >= 11 ? len : 0)) return garbledText;
            seq();
            user();
            fieldLine(std::string("Key wrap alg: ") + keyWrapText(readByte()));
            fieldLine(std::string("Key status: ") + keyStatusText(readByte()));
            fieldLine(std::string("HMAC alg: ") + macAlgorithmText(readByte()));
            fieldLine("Challenge Data Length: " + num(2));
            skipBytes(len);
            fieldLine("Challenge Data");
            // The MAC takes what is left after the fixed part and the challenge: size 30 with
            // length 4 leaves 15 bytes.
            return counted("MAC Value", size - len - 11);
        }
        case 51:
            if (tooSmall(6)) return garbledText;
            seq();
            user();
            return counted("Encrypted Key Wrap Data", size - 6);
        case 52:
            if (tooSmall(15)) return garbledText;
            seq();
            user();
            fieldLine("ID: " + num(2));
            fieldLine(std::string("Error: ") + authErrorText(readByte()));
            fieldLine("Time: " + readTime());
            // The error text is everything after the 15 fixed bytes.
            return "= \"" + readChars(size - 15) + "\"";
        case 53:
            if (tooSmall(2)) return garbledText;
            fieldLine(std::string("Method: ") + keyChangeMethodText(readByte()));
            fieldLine(std::string("Type: ") + certificateTypeText(readByte()));
            return counted("IEC 62351-8 Certificate", size - 2);
        case 62: {
            // Offsets follow method, operation, seq, role and interval (1+1+4+2+2 = 10); the three
            // lengths are peeked so their own lines still show them in order.
            const auto nameLen = static_cast<int64_t>(peekUnsigned(10, 2));
            const auto keyLen = static_cast<int64_t>(peekUnsigned(12, 2));
            const auto certLen = static_cast<int64_t>(peekUnsigned(14, 2));
            // Three 16-bit lengths sum to at most 196605, so the addition cannot overflow.
            if (tooSmall(16, size >= 16 ? nameLen + keyLen + certLen : 0)) return garbledText;
            fieldLine(std::string("Method: ") + keyChangeMethodText(readByte()));
            fieldLine(std::string("Operation: ") + userOperationText(readByte()));
            seq();
            // The role is read as a signed 16-bit number before being named.
            fieldLine(std::string(" Role: ") + userRoleText(static_cast<int16_t>(readUnsigned(2))));
            fieldLine("Interval: " + num(2));
            fieldLine("Username Length: " + num(2));
            fieldLine("User Public Key Length: " + num(2));
            fieldLine("Certification Data Length: " + num(2));
            userName(nameLen);
            skipBytes(keyLen);
            fieldLine("User Public Key");
            skipBytes(certLen);
            return "Certification Data";
        }
        case 63: {
            // Name and challenge lengths follow the one-byte method, at offsets 1 and 3.
            const auto nameLen = static_cast<int64_t>(peekUnsigned(1, 2));
            const auto challengeLen = static_cast<int64_t>(peekUnsigned(3, 2));
            if (tooSmall(5, size >= 5 ? nameLen + challengeLen : 0)) return garbledText;
            fieldLine(std::string("Method: ") + keyChangeMethodText(readByte()));
            fieldLine("Username Length: " + num(2));
            fieldLine("Master Challenge Data Length: " + num(2));
            userName(nameLen);
            skipBytes(challengeLen);
            return "Master Challenge Data";
        }
        case 64: {
            // After seq and user the two lengths sit at offsets 6 and 8.
            const auto nameLen = static_cast<int64_t>(peekUnsigned(6, 2));
            const auto challengeLen = static_cast<int64_t>(peekUnsigned(8, 2));
            if (tooSmall(10, size >= 10 ? nameLen + challengeLen : 0)) return garbledText;
            seq();
            user();
            fieldLine("Username Length: " + num(2));
            fieldLine("Outstation Challenge Data Length: " + num(2));
            userName(nameLen);
            skipBytes(challengeLen);
            return "Outstation Challenge Data";
        }
        case 65: {
            // The key length follows seq and user at offset 6.
            const auto keyLen = static_cast<int64_t>(peekUnsigned(6, 2));
            if (tooSmall(8, size >= 8 ? keyLen : 0)) return garbledText;
            seq();
            user();
            fieldLine("Encrypted Update Key Data Length: " + num(2));
            skipBytes(keyLen);
            return "Encrypted Update Key Data";
        }
        // The whole object is skipped and shown as counted hex data.
        case 66: return counted("Hex data", size);
        default: return "????";
    }
}

std::string DnpDecoder::formatFile(int kind, int64_t size, bool& garbled) {
    auto num = [&](int n) { return std::to_string(readUnsigned(n)); };
    // Key bytes are shown in wire order, not as a little-endian number: 01 02 03 04 give
    // 0x01020304.
    auto key = [&] {
        std::string t = "Key= 0x";
        for (int k = 0; k < 4; ++k) t += byteToHex(readByte());
        fieldLine(t);
    };
    auto blockNumber = [&] {
        // Bit 31 marks the last block and the low 31 bits are its number: 0x80000005 shows Block#
        // 5(last).
        const uint64_t v = readUnsigned(4);
        fieldLine("Block# " + std::to_string(v & 0x7FFFFFFF) + ((v >> 31) ? "(last)" : ""));
    };
    auto status = [&] { fieldLine(std::string("Status: ") + fileStatusText(readByte())); };
    auto garble = [&] {
        garbled = true;
        return std::string(garbledText);
    };
    // The sizes a check needs are read (and shown on its line); an object too
    // short to hold them is not read at all.
    auto sizeField = [&](int64_t offset) -> int64_t {
        // The skip is relative to the current position, so consecutive calls walk forward: two
        // sizeField(2) calls read bytes 2-3 and then 6-7.
        if (size < offset + 2) return -1;
        skipBytes(offset);
        return static_cast<int64_t>(readUnsigned(2));
    };

    switch (kind) {
        case 54:
            // The obsolete object is skipped whole.
            skipBytes(size);
            return "File identifier object (len= " + std::to_string(size) + "; OBSOLETE)";
        case 55: {
            // With at least 8 bytes both length reads succeed, so -1 never reaches the sum; the
            // object must then be exactly 12 bytes plus name and password, e.g. size 20 for
            // lengths 3 and 5.
            if (size < 8) return garble();
            const int64_t nameLen = sizeField(2);
            const int64_t passLen = sizeField(2);
            if (size <= 11 || size != 12 + nameLen + passLen) return garble();
            // The key follows at bytes 8-11, then the name and the password.
            key();
            fieldLine("Username \"" + readChars(nameLen) + "\"");
            return "Password \"" + readChars(passLen) + "\"";
        }
        case 56: {
            const int64_t nameLen = sizeField(2);
            // A -1 from a too-short object is caught by size <= 25 first; otherwise the name
            // starts at byte 26, after the length at bytes 2-3 and the 22 fixed bytes from byte 4,
            // so the size must be exactly 26 plus the name length.
            if (size <= 25 || size != 26 + nameLen) return garble();
            fieldLine("Created: " + readTime());
            fieldLine(filePermissionsText(static_cast<uint16_t>(readUnsigned(2))));
            key();
            fieldLine("Size=" + num(4));
            fieldLine(std::string("Mode= ") + fileModeText(static_cast<uint16_t>(readUnsigned(2))));
            fieldLine("Max-block=" + num(2));
            fieldLine("ID=" + num(2));
            return "Name=\"" + readChars(nameLen) + "\"";
        }
        case 57: {
            // Handle, size, max-block, ID and status make 13 fixed bytes; anything beyond is
            // optional text.
            if (size < 13) return garble();
            fieldLine("Handle=" + num(4));
            fieldLine("Size=" + num(4));
            fieldLine("Max-block=" + num(2));
            const std::string id = "ID=" + num(2);
            fieldLine(id);
            status();
            if (size == 13) return "";
            // The ID is repeated on the returned line so the text stands beside it.
            return id + " \"" + readChars(size - 13) + "\"";
        }
        case 58: {
            if (size < 8) return garble();
            fieldLine("Handle=" + num(4));
            blockNumber();
            // Exactly 8 bytes carry no data and return an empty last line.
            if (size == 8) return "";
            skipBytes(size - 8);
            return "File data (len=" + std::to_string(size - 8) + ")";
        }
        case 59: {
            if (size < 9) return garble();
            const std::string handle = "Handle=" + num(4);
            fieldLine(handle);
            blockNumber();
            status();
            // Size 9 has no text, so the handle alone is returned.
            if (size < 10) return handle;
            return handle + " \"" + readChars(size - 9) + "\"";
        }
        case 60: {
            const int64_t nameLen = sizeField(2);
            // The name length is at bytes 2-3 and the name starts at byte 20 after type, size,
            // created time, permissions and ID, so the size must be exactly 20 plus the name
            // length; a -1 is caught by size <= 19.
            if (size <= 19 || size != 20 + nameLen) return garble();
            fieldLine(std::string("Type= ") + fileTypeText(static_cast<uint16_t>(readUnsigned(2))));
            fieldLine("Size=" + num(4));
            fieldLine("Created=" + readTime());
            fieldLine(filePermissionsText(static_cast<uint16_t>(readUnsigned(2))));
            fieldLine("ID=" + num(2));
            return "Name \"" + readChars(nameLen) + "\"";
        }
        default: return "????";
    }
}

}  // namespace pex
