#include "platform/key_decoder.h"

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr char Esc = '\x1b';

struct KnownSequence {
    const char* bytes;  // after the Esc
    std::uint8_t scanCode;
};

// The forms xterm, vt220, rxvt, screen/tmux and the Linux console send, in case terminfo does
// not name them (or names only the keypad-transmit form).
constexpr KnownSequence Fallbacks[] = {
    {"OP", 0x3B},    {"[11~", 0x3B}, {"[[A", 0x3B},                   // F1
    {"OQ", 0x3C},    {"[12~", 0x3C}, {"[[B", 0x3C},                   // F2
    {"OR", 0x3D},    {"[13~", 0x3D}, {"[[C", 0x3D},                   // F3
    {"OS", 0x3E},    {"[14~", 0x3E}, {"[[D", 0x3E},                   // F4
    {"[15~", 0x3F},  {"[[E", 0x3F},                                   // F5
    {"[A", 0x48},    {"OA", 0x48},   {"[B", 0x50},    {"OB", 0x50},   // Up, Down
    {"[C", 0x4D},    {"OC", 0x4D},   {"[D", 0x4B},    {"OD", 0x4B},   // Right, Left
    {"[H", 0x47},    {"OH", 0x47},   {"[1~", 0x47},   {"[7~", 0x47},  // Home
    {"[F", 0x4F},    {"OF", 0x4F},   {"[4~", 0x4F},   {"[8~", 0x4F},  // End
    {"[5~", 0x49},   {"[6~", 0x51},  {"[2~", 0x52},   {"[3~", 0x53},  // PgUp PgDn Ins Del
    {"[1;5D", 0x73}, {"Od", 0x73},   {"[1;5C", 0x74}, {"Oc", 0x74},   // Ctrl+Left/Right
    {"[5;5~", 0x84}, {"[5^", 0x84},  {"[6;5~", 0x76}, {"[6^", 0x76},  // Ctrl+PgUp/PgDn
};

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

bool isContinuation(std::uint8_t byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

KeyDecoder::KeyDecoder() {
    for (const KnownSequence& known : Fallbacks)
        addSequence(std::string(1, Esc) + known.bytes, KeyPress{known.scanCode, true});
}

void KeyDecoder::addSequence(std::string_view bytes, KeyPress key) {
    if (bytes.size() < 2 || bytes[0] != Esc) return;
    for (Sequence& known : sequences) {
        if (known.bytes == bytes) {
            known.key = key;
            return;
        }
    }
    sequences.push_back({std::string(bytes), key});
}

void KeyDecoder::feed(std::string_view bytes, std::uint64_t nowMs) {
    if (bytes.empty()) return;
    expire(nowMs);
    pending += bytes;
    pendingSince = nowMs;
    decodePending();
}

void KeyDecoder::expire(std::uint64_t nowMs) {
    if (pending.empty() || nowMs < pendingSince + LoneEscMs) return;
    // Nothing followed in time: a lone Esc is the key, anything longer was a broken sequence.
    if (pending.size() == 1 && pending[0] == Esc) keys.push_back(KeyPress{0x1B, false});
    pending.clear();
}

std::uint64_t KeyDecoder::deadline() const {
    return pending.empty() ? 0 : pendingSince + LoneEscMs;
}

KeyPress KeyDecoder::takeKey() {
    KeyPress key = keys.front();
    keys.pop_front();
    return key;
}

void KeyDecoder::decodePending() {
    while (!pending.empty()) {
        auto lead = static_cast<std::uint8_t>(pending[0]);
        if (lead == static_cast<std::uint8_t>(Esc)) {
            if (!decodeEscape()) return;
        } else if (lead >= 0x80) {
            if (!decodeUtf8()) return;
        } else {
            decodeSingle(lead);
            pending.erase(0, 1);
        }
    }
}

KeyDecoder::Match KeyDecoder::matchKnown(KeyPress& key, std::size_t& length) const {
    Match best = Match::None;
    length = 0;
    for (const Sequence& known : sequences) {
        if (startsWith(pending, known.bytes) && known.bytes.size() > length) {
            best = Match::Complete;
            length = known.bytes.size();
            key = known.key;
        } else if (best != Match::Complete && startsWith(known.bytes, pending)) {
            best = Match::Prefix;
        }
    }
    return best;
}

// Any CSI (Esc [) or SS3 (Esc O) sequence: parameter bytes, intermediate bytes, a final byte.
KeyDecoder::Match KeyDecoder::matchGeneric(std::size_t& length) const {
    std::size_t i = 2;
    while (i < pending.size()) {
        auto byte = static_cast<std::uint8_t>(pending[i]);
        if (byte >= 0x40 && byte <= 0x7E) {
            length = i + 1;
            return Match::Complete;
        }
        if (byte < 0x20 || byte > 0x3F) {
            length = i;  // broken off: drop what came so far, keep the odd byte
            return Match::Complete;
        }
        ++i;
    }
    return Match::Prefix;
}

// Returns false when more bytes are needed to decide.
bool KeyDecoder::decodeEscape() {
    if (pending.size() < 2) return false;
    if (pending[1] == Esc) {  // Esc pressed twice: the first one stands alone
        keys.push_back(KeyPress{0x1B, false});
        pending.erase(0, 1);
        return true;
    }
    KeyPress key;
    std::size_t length = 0;
    Match known = matchKnown(key, length);
    if (known == Match::Complete) {
        keys.push_back(key);
        pending.erase(0, length);
        return true;
    }
    if (known == Match::Prefix) return false;
    if (pending[1] == '[' || pending[1] == 'O') {
        if (matchGeneric(length) == Match::Prefix) return false;
        pending.erase(0, length);  // a sequence this terminal sends for a key Karel lacks
        return true;
    }
    // Esc and a key that came with it in one read (typed fast, or bunched by a slow
    // connection; Alt is sent so too): both are keys, none is lost.
    keys.push_back(KeyPress{0x1B, false});
    pending.erase(0, 1);
    return true;
}

bool KeyDecoder::decodeUtf8() {
    auto lead = static_cast<std::uint8_t>(pending[0]);
    std::size_t extra = lead >= 0xF0 && lead < 0xF8 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (extra == 0 || lead >= 0xF8) {  // a stray continuation byte or no UTF-8 at all
        pending.erase(0, 1);
        return true;
    }
    char32_t character = lead & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) {
        if (k >= pending.size()) return false;
        auto next = static_cast<std::uint8_t>(pending[k]);
        if (!isContinuation(next)) {
            pending.erase(0, k);
            return true;
        }
        character = (character << 6) | (next & 0x3F);
    }
    pending.erase(0, extra + 1);
    int byte = cp437Of(character);
    // CP437's glyphs for control codes (☺ is Ctrl+A, ← is Esc) cannot be typed as characters.
    if (byte >= 0x20 && byte != 0x7F)
        keys.push_back(KeyPress{static_cast<std::uint8_t>(byte), false});
    return true;
}

void KeyDecoder::decodeSingle(std::uint8_t byte) {
    switch (byte) {
        case 0x00:  // Ctrl+Space: a zero byte would read as the start of an extended key
            return;
        case 0x7F:
        case 0x08:
            keys.push_back(KeyPress{0x08, false});
            return;
        case 0x0A:
        case 0x0D:
            keys.push_back(KeyPress{0x0D, false});
            return;
        default:
            keys.push_back(KeyPress{byte, false});
    }
}

}  // namespace platform
