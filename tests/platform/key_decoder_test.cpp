#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::KeyDecoder;
using platform::KeyPress;
using platform::LoneEscMs;
using Keys = std::vector<KeyPress>;

KeyPress ext(std::uint8_t code) { return KeyPress{code, true}; }
KeyPress key(std::uint8_t code) { return KeyPress{code, false}; }

const KeyPress F1 = ext(0x3B), F2 = ext(0x3C), F3 = ext(0x3D), F4 = ext(0x3E), F5 = ext(0x3F);
const KeyPress Home = ext(0x47), Up = ext(0x48), PgUp = ext(0x49), Left = ext(0x4B);
const KeyPress Right = ext(0x4D), End = ext(0x4F), Down = ext(0x50), PgDn = ext(0x51);
const KeyPress Ins = ext(0x52), Del = ext(0x53), CtrlLeft = ext(0x73), CtrlRight = ext(0x74);
const KeyPress CtrlPgDn = ext(0x76), CtrlPgUp = ext(0x84), Esc = key(0x1B);

Keys drain(KeyDecoder& decoder) {
    Keys keys;
    while (decoder.hasKey()) keys.push_back(decoder.takeKey());
    return keys;
}

// All bytes at once, then long enough a silence for any Esc to settle.
Keys decode(const std::string& bytes) {
    KeyDecoder decoder;
    decoder.feed(bytes, 1000);
    decoder.expire(1000 + LoneEscMs);
    return drain(decoder);
}

std::string show(const Keys& keys) {
    std::string text;
    for (KeyPress k : keys) text += (k.extended ? " ext " : " ") + std::to_string(k.code);
    return text;
}

struct Case {
    const char* name;
    std::string bytes;
    Keys keys;
};

const Case Cases[] = {
    {"F1 xterm", "\x1bOP", {F1}},
    {"F1 vt220", "\x1b[11~", {F1}},
    {"F1 linux", "\x1b[[A", {F1}},
    {"F2 xterm", "\x1bOQ", {F2}},
    {"F2 vt220", "\x1b[12~", {F2}},
    {"F2 linux", "\x1b[[B", {F2}},
    {"F3 xterm", "\x1bOR", {F3}},
    {"F3 vt220", "\x1b[13~", {F3}},
    {"F3 linux", "\x1b[[C", {F3}},
    {"F4 xterm", "\x1bOS", {F4}},
    {"F4 vt220", "\x1b[14~", {F4}},
    {"F4 linux", "\x1b[[D", {F4}},
    {"F5 xterm", "\x1b[15~", {F5}},
    {"F5 linux", "\x1b[[E", {F5}},
    {"arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {Up, Down, Right, Left}},
    {"arrows keypad mode", "\x1bOA\x1bOB\x1bOC\x1bOD", {Up, Down, Right, Left}},
    {"Home all forms", "\x1b[H\x1bOH\x1b[1~\x1b[7~", {Home, Home, Home, Home}},
    {"End all forms", "\x1b[F\x1bOF\x1b[4~\x1b[8~", {End, End, End, End}},
    {"PgUp PgDn", "\x1b[5~\x1b[6~", {PgUp, PgDn}},
    {"Ins Del", "\x1b[2~\x1b[3~", {Ins, Del}},
    {"Ctrl+Left Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {CtrlLeft, CtrlRight}},
    {"Ctrl+PgUp Ctrl+PgDn", "\x1b[5;5~\x1b[6;5~", {CtrlPgUp, CtrlPgDn}},
    {"Backspace both forms", "\x7f\x08", {key(0x08), key(0x08)}},
    {"Enter CR and LF", "\r\n", {key(0x0D), key(0x0D)}},
    {"Tab", "\t", {key(0x09)}},
    {"control keys stay codes",
     "\x01\x03\x0f\x10\x11\x13\x18\x19\x1a",
     {key(0x01), key(0x03), key(0x0F), key(0x10), key(0x11), key(0x13), key(0x18), key(0x19),
      key(0x1A)}},
    {"lone Esc", "\x1b", {Esc}},
    {"Esc twice", "\x1b\x1b", {Esc, Esc}},
    {"Esc then a sequence", "\x1b\x1b[A", {Esc, Up}},
    {"printable ASCII", "aZ ~", {key('a'), key('Z'), key(' '), key('~')}},
    {"Finnish letters",
     "äöÄÖåÅéü",
     {key(0x84), key(0x94), key(0x8E), key(0x99), key(0x86), key(0x8F), key(0x82), key(0x81)}},
    {"character CP437 lacks", "a€b", {key('a'), key('b')}},
    {"glyphs of control codes are no keys", "☺►←⌂", {}},
    {"malformed UTF-8", "\xc3(\x84\xff", {key('(')}},
    {"unknown CSI swallowed", "a\x1b[99~b", {key('a'), key('b')}},
    {"modified unknown key swallowed", "\x1b[1;2P\x1b[24;5~\x1b[Z", {}},
    {"unknown SS3 swallowed", "\x1bOx\x1bO5P", {}},
    {"Esc and letters in one read", "\x1bxy", {Esc, key('x'), key('y')}},
    {"Esc and Ctrl+P in one read", "\x1b\x10", {Esc, key(0x10)}},
    {"Esc and Enter in one read", "\x1b\r", {Esc, key(0x0D)}},
    {"Esc and a UTF-8 letter in one read", "\x1b\xc3\xa4", {Esc, key(0x84)}},
    {"broken CSI keeps the byte that broke it", "\x1b[1\r", {key(0x0D)}},
    {"NUL dropped", std::string("\0a", 2), {key('a')}},
};

TEST(KeyDecoder, ByteSequencesBecomePcKeys) {
    for (const Case& c : Cases) EXPECT_EQ(show(decode(c.bytes)), show(c.keys)) << c.name;
}

TEST(KeyDecoder, LoneEscArrivesOnlyAfterTheDelay) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    decoder.expire(100 + LoneEscMs - 1);
    EXPECT_FALSE(decoder.hasKey());
    EXPECT_EQ(decoder.deadline(), 100u + LoneEscMs);
    decoder.expire(100 + LoneEscMs);
    EXPECT_EQ(show(drain(decoder)), show({Esc}));
    EXPECT_EQ(decoder.deadline(), 0u);
}

TEST(KeyDecoder, SequenceSplitAcrossReadsInTimeIsOneKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    decoder.feed("[", 102);
    EXPECT_FALSE(decoder.hasKey());
    decoder.feed("1;5C", 104);
    decoder.feed("\xc3", 110);
    decoder.feed("\xa4", 111);
    EXPECT_EQ(show(drain(decoder)), show({CtrlRight, key(0x84)}));
}

TEST(KeyDecoder, EscFollowedTooLateIsEscAndTheKey) {
    KeyDecoder decoder;
    decoder.feed("\x1b", 100);
    decoder.feed("[A", 100 + LoneEscMs + 5);
    EXPECT_EQ(show(drain(decoder)), show({Esc, key('['), key('A')}));
}

TEST(KeyDecoder, TerminfoSequencesAddAndOverride) {
    KeyDecoder decoder;
    decoder.addSequence("\x1b[25~", F5);  // a terminal with its own F5
    decoder.addSequence("\x1b[11~", F2);  // one whose vt220 F1 slot is F2
    decoder.addSequence("\x7f", Del);     // single bytes keep their meaning
    decoder.feed("\x1b[25~\x1b[11~\x7f", 0);
    EXPECT_EQ(show(drain(decoder)), show({F5, F2, key(0x08)}));
}

}  // namespace
