#include "platform/key_decoder.h"

#include <algorithm>
#include <initializer_list>

#include "platform/cp437.h"

namespace platform {

namespace {

constexpr char Esc = '\x1b';

// A PC key and what it delivers with Shift, Ctrl and Alt held. Where the PC has no code of its
// own for a modifier (Shift with a cursor key) the key arrives as it does alone.
struct PcKey {
    std::uint8_t plain, shift, ctrl, alt;
};

constexpr PcKey F1{0x3B, 0x54, 0x5E, 0x68}, F2{0x3C, 0x55, 0x5F, 0x69}, F3{0x3D, 0x56, 0x60, 0x6A},
    F4{0x3E, 0x57, 0x61, 0x6B}, F5{0x3F, 0x58, 0x62, 0x6C}, F6{0x40, 0x59, 0x63, 0x6D},
    F7{0x41, 0x5A, 0x64, 0x6E}, F8{0x42, 0x5B, 0x65, 0x6F}, F9{0x43, 0x5C, 0x66, 0x70},
    F10{0x44, 0x5D, 0x67, 0x71}, F11{0x85, 0x87, 0x89, 0x8B}, F12{0x86, 0x88, 0x8A, 0x8C};
constexpr PcKey Up{0x48, 0x48, 0x8D, 0x98}, Down{0x50, 0x50, 0x91, 0xA0},
    Left{0x4B, 0x4B, 0x73, 0x9B}, Right{0x4D, 0x4D, 0x74, 0x9D}, Home{0x47, 0x47, 0x77, 0x97},
    End{0x4F, 0x4F, 0x75, 0x9F}, PgUp{0x49, 0x49, 0x84, 0x99}, PgDn{0x51, 0x51, 0x76, 0xA1},
    Ins{0x52, 0x52, 0x92, 0xA2}, Del{0x53, 0x53, 0x93, 0xA3};

// xterm's modifier parameter is 1 + Shift (1) + Alt (2) + Ctrl (4). A PC gives Alt precedence
// over Ctrl and Ctrl over Shift.
std::uint8_t modified(const PcKey& key, int parameter) {
    int bits = parameter - 1;
    if (bits & 2) return key.alt;
    if (bits & 4) return key.ctrl;
    if (bits & 1) return key.shift;
    return key.plain;
}

// Keys whose sequences end in a letter: Esc [ X, Esc O X, Esc [ 1 ; m X, Esc O m X.
struct LetterKey {
    char final;
    PcKey key;
};
constexpr LetterKey LetterKeys[] = {
    {'A', Up},  {'B', Down}, {'C', Right}, {'D', Left}, {'H', Home},
    {'F', End}, {'P', F1},   {'Q', F2},    {'R', F3},   {'S', F4},
};

// Keys whose sequences end in a tilde: Esc [ n ~ and Esc [ n ; m ~; rxvt marks Ctrl with ^,
// Shift with $ and both with @ instead.
struct NumberKey {
    int number;
    PcKey key;
};
constexpr NumberKey NumberKeys[] = {
    {1, Home}, {2, Ins}, {3, Del}, {4, End},  {5, PgUp}, {6, PgDn}, {7, Home},
    {8, End},  {11, F1}, {12, F2}, {13, F3},  {14, F4},  {15, F5},  {17, F6},
    {18, F7},  {19, F8}, {20, F9}, {21, F10}, {23, F11}, {24, F12},
};
// The Linux console and rxvt send Shift+F3 ... Shift+F10 as F13 ... F20 (their Shift+F1 and
// Shift+F2 are the same bytes as F11 and F12).
constexpr NumberKey ShiftedFunctionKeys[] = {
    {25, F3}, {26, F4}, {28, F5}, {29, F6}, {31, F7}, {32, F8}, {33, F9}, {34, F10},
};

// The PC's Alt+letter scan codes, by letter.
constexpr std::uint8_t AltLetters[26] = {
    0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,  // A-M
    0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C,  // N-Z
};

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

KeyPress altKey(char letter) {
    int index = (letter | 0x20) - 'a';
    return KeyPress{AltLetters[index], true};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.substr(0, prefix.size()) == prefix;
}

}  // namespace

// The forms xterm, VTE, tmux/screen, rxvt and the Linux console send, for the keys terminfo
// does not name (it names few modified keys, and often only the keypad-transmit forms).
KeyDecoder::KeyDecoder() {
    // Each sequence from its pieces after the Esc.
    auto add = [this](std::initializer_list<std::string_view> pieces, std::uint8_t code) {
        std::string bytes(1, Esc);
        for (std::string_view piece : pieces) bytes.append(piece);
        addSequence(bytes, KeyPress{code, true});
    };
    const std::string_view modifiers[] = {"", "", "2", "3", "4", "5", "6", "7", "8"};
    for (const LetterKey& k : LetterKeys) {
        const std::string_view final(&k.final, 1);
        add({"[", final}, k.key.plain);
        add({"O", final}, k.key.plain);
        for (int m = 2; m <= 8; ++m) {
            add({"[1;", modifiers[m], final}, modified(k.key, m));
            add({"O", modifiers[m], final}, modified(k.key, m));
        }
    }
    auto addNumbered = [&](const NumberKey& k, std::uint8_t plain) {
        const std::string n = std::to_string(k.number);
        add({"[", n, "~"}, plain);
        add({"[", n, "^"}, k.key.ctrl);
        add({"[", n, "@"}, k.key.ctrl);
    };
    for (const NumberKey& k : NumberKeys) {
        addNumbered(k, k.key.plain);
        const std::string n = std::to_string(k.number);
        add({"[", n, "$"}, k.key.shift);
        for (int m = 2; m <= 8; ++m) add({"[", n, ";", modifiers[m], "~"}, modified(k.key, m));
    }
    for (const NumberKey& k : ShiftedFunctionKeys) addNumbered(k, k.key.shift);
    const PcKey linuxFunctionKeys[] = {F1, F2, F3, F4, F5};
    for (int i = 0; i < 5; ++i)  // Linux console F1-F5: Esc [ [ A ... Esc [ [ E
        add({"[[", std::string(1, static_cast<char>('A' + i))}, linuxFunctionKeys[i].plain);
    const PcKey arrows[] = {Up, Down, Right, Left};
    for (int i = 0; i < 4; ++i) {  // rxvt: Shift and Ctrl with a cursor key
        const std::string letter(1, static_cast<char>('a' + i));
        add({"[", letter}, arrows[i].shift);
        add({"O", letter}, arrows[i].ctrl);
    }
    add({"[Z"}, 0x0F);  // Shift+Tab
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
    // Nothing followed in time: a lone Esc is the key, Esc and one byte are keys as when the
    // byte could not have started a sequence (Esc O is Alt+O), anything longer was a broken
    // sequence.
    if (pending.size() == 1 && pending[0] == Esc) keys.push_back(KeyPress{0x1B, false});
    if (pending.size() == 2 && pending[0] == Esc) {
        settleEscape();
        decodePending();
    }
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

bool KeyDecoder::takeKey(KeyPress key) {
    for (auto k = keys.begin(); k != keys.end(); ++k) {
        if (*k == key) {
            keys.erase(k);
            return true;
        }
    }
    return false;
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
        // A mouse report, or a sequence this terminal sends for a key Karel lacks.
        if (startsWith(pending, "\x1b[<"))
            decodeMouseReport(std::string_view(pending).substr(0, length));
        pending.erase(0, length);
        return true;
    }
    settleEscape();
    return true;
}

// Esc [ < button ; x ; y, then M for a press or m for a release. Button bits: 0-1 the button
// (0 the left one), 2-4 Shift, Alt and Ctrl, 5 motion, 6 and 7 the wheel and extra buttons.
void KeyDecoder::decodeMouseReport(std::string_view sequence) {
    if (sequence.back() != 'M') return;
    int numbers[3] = {0, 0, 0};
    int count = 0;
    bool digits = false;
    for (char c : sequence.substr(3, sequence.size() - 4)) {
        if (c >= '0' && c <= '9' && count < 3) {
            numbers[count] = std::min(numbers[count] * 10 + (c - '0'), 10000);
            digits = true;
        } else if (c == ';' && digits && count < 2) {
            ++count;
            digits = false;
        } else {
            return;
        }
    }
    if (!digits || count != 2) return;
    const int button = numbers[0], x = numbers[1], y = numbers[2];
    if ((button & ~0x1C) != 0) return;
    if (x >= 1 && x <= ScreenColumns && y >= 1 && y <= ScreenRows)
        keys.push_back(pointerPress(x, y));
}

// Esc with one byte after it, in time and not the start of a sequence: a letter makes it Alt
// and that letter, as terminals send Alt; anything else came with the Esc by chance (typed
// fast, or bunched by a slow connection) and both are keys.
void KeyDecoder::settleEscape() {
    if (isAsciiLetter(pending[1])) {
        keys.push_back(altKey(pending[1]));
        pending.erase(0, 2);
        return;
    }
    keys.push_back(KeyPress{0x1B, false});
    pending.erase(0, 1);
}

bool KeyDecoder::decodeUtf8() {
    Utf8Char c = platform::decodeUtf8(pending);
    if (c.kind == Utf8Char::Kind::Incomplete) return false;
    pending.erase(0, c.length);
    if (c.kind == Utf8Char::Kind::Malformed) return true;
    int byte = cp437Of(c.character);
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
