// The page's key input: the browser's key events in (KeyboardEvent.code,
// .key, .timeStamp), PC key events out, through a real console keyboard so
// that the key buffer's entries are the ones a game would see. The same
// cases as the window's key input where the two meet.
#include <gtest/gtest.h>

#include <vector>

#include "console/keyboard.h"
#include "console/traps.h"
#include "host/common/key_names.h"
#include "host/web/page_keys.h"

namespace {

using con::KeyAction;
using con::PcKey;

common::KeyMap mapOf(const char* from, const char* to) {
  return {*common::keyFromName(from), *common::keyFromName(to)};
}

class PageKeysTest : public testing::Test {
 protected:
  con::KeyBuffer buffer;
  con::TrapTable traps;
  con::Keyboard keyboard{buffer, traps};
  std::vector<con::PcKeyEvent> events;
  std::vector<web::PageHotkey> hotkeys;
  int flushesAsked = 0;
  std::unique_ptr<web::PageKeys> keys = withMaps({});
  double time_ms = 1000;

  std::unique_ptr<web::PageKeys> withMaps(const std::vector<common::KeyMap>& maps) {
    return std::make_unique<web::PageKeys>(
        common::KeyMaps(maps),
        web::PageKeys::Hooks{
            .press =
                [this](const con::PcKeyEvent& e) {
                  events.push_back(e);
                  keyboard.keyEvent(e);
                },
            .release =
                [this](PcKey key) {
                  const con::PcKeyEvent e{key, KeyAction::Release, std::nullopt, false};
                  events.push_back(e);
                  keyboard.keyEvent(e);
                },
            .hotkey = [this](web::PageHotkey h) { hotkeys.push_back(h); },
            .flushSoon = [this] { ++flushesAsked; },
        });
  }
  // A key going down 50 ms after the last, typing `key`.
  void down(const char* code, const char* key) {
    time_ms += 50;
    keys->keyDown(code, key, time_ms);
  }
  void up(const char* code) { keys->keyUp(code); }
  // The key buffer's entries as (character, scan code).
  using Entries = std::vector<std::pair<int, int>>;
  Entries drain() {
    Entries entries;
    while (auto e = buffer.pop()) entries.emplace_back(e->character, e->scanCode);
    return entries;
  }
};

TEST_F(PageKeysTest, TheLayoutsCharacterGoesWithItsPlace) {
  // French layout: the key in the place of Q types "a"; German: "ß" where
  // the US layout has "-" (code page 437's 225).
  down("KeyQ", "a");
  up("KeyQ");
  down("Minus", "\xC3\x9F");
  up("Minus");
  // With Shift, the layout's capital: the place of Q on a French keyboard.
  down("ShiftLeft", "Shift");
  down("KeyQ", "A");
  EXPECT_EQ(drain(), (Entries{{'a', 16}, {225, 12}, {'A', 16}}));
  EXPECT_EQ(events[0].key, (PcKey{16, false}));
  EXPECT_EQ(events[1].action, KeyAction::Release);
}

TEST_F(PageKeysTest, NamedKeysAndTheKeypadTakeTheirCharacterFromTheScanCode) {
  down("Enter", "Enter");
  down("ArrowUp", "ArrowUp");
  down("Numpad8", "8");         // the browser's NumLock is on, the console's is off
  down("BracketLeft", "Dead");  // a dead key: its character comes with the next key
  EXPECT_EQ(drain(), (Entries{{13, 28}, {224, 72}, {0, 72}, {'[', 26}}));
}

TEST_F(PageKeysTest, CtrlOrAltWithAKeyTypesWhatThePcMakesOfIt) {
  down("AltLeft", "Alt");
  down("KeyF", "f");
  up("KeyF");
  up("AltLeft");
  down("ControlLeft", "Control");
  keys->flush();  // nothing followed it
  down("KeyC", "c");
  EXPECT_EQ(drain(), (Entries{{0, 33}, {3, 46}}));
}

TEST_F(PageKeysTest, AltGrKeepsTheLayoutsCharacter) {
  // German layout on a Linux-style desktop: AltGr+Q types "@", and Right
  // Alt is the extended Alt for the console all the same.
  down("AltRight", "AltGraph");
  down("KeyQ", "@");
  EXPECT_EQ(drain(), (Entries{{'@', 16}}));
  EXPECT_EQ(events[0].key, (PcKey{56, true}));
  // A Right Alt that is Alt (a US layout) types what the PC's Alt makes.
  up("KeyQ");
  up("AltRight");
  down("AltRight", "Alt");
  down("KeyQ", "q");
  EXPECT_EQ(drain(), (Entries{{0, 16}}));
}

TEST_F(PageKeysTest, AltGrSentAsLeftCtrlAndRightAltLosesTheCtrl) {
  // Windows-style: Left Ctrl, then Right Alt stamped with the same moment.
  keys->keyDown("ControlLeft", "Control", 5000.0);
  EXPECT_EQ(flushesAsked, 1);
  keys->keyDown("AltRight", "AltGraph", 5000.4);
  keys->keyDown("KeyQ", "@", 5100.0);
  keys->flush();
  EXPECT_EQ(drain(), (Entries{{'@', 16}}));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, (PcKey{56, true}));
  EXPECT_EQ(keyboard.shiftByte({72, true}), con::shift::kAlt | con::shift::kExtended);
  up("KeyQ");
  up("ControlLeft");
  up("AltRight");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[3].key, (PcKey{56, true}));
  EXPECT_EQ(events[3].action, KeyAction::Release);
  // With AltGr's Left Ctrl dropped, Ctrl+Alt+M is no hotkey: on some
  // layouts AltGr+M types a character.
  EXPECT_TRUE(hotkeys.empty());
}

TEST_F(PageKeysTest, ARealLeftCtrlGoesThrough) {
  keys->keyDown("ControlLeft", "Control", 5000.0);
  keys->flush();
  keys->keyDown("AltRight", "AltGraph", 5200.0);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, (PcKey{29, false}));
  EXPECT_EQ(keyboard.shiftByte({72, false}), con::shift::kCtrl | con::shift::kAlt);
  // Held back, then another key: the Ctrl goes first.
  up("ControlLeft");
  up("AltRight");
  keys->keyDown("ControlLeft", "Control", 6000.0);
  keys->keyDown("KeyC", "c", 6000.2);
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[4].key, (PcKey{29, false}));
  EXPECT_EQ(drain(), (Entries{{3, 46}}));
}

TEST_F(PageKeysTest, HotkeysNeverReachTheConsole) {
  down("ControlLeft", "Control");
  down("AltLeft", "Alt");
  for (const char* code : {"KeyF", "KeyS", "KeyM", "KeyR"}) {
    down(code, "x");
    up(code);
  }
  EXPECT_EQ(hotkeys, (std::vector{web::PageHotkey::Fullscreen, web::PageHotkey::Screenshot,
                                  web::PageHotkey::Mute, web::PageHotkey::Recording}));
  EXPECT_EQ(events.size(), 2u);  // only Ctrl and Alt themselves
  EXPECT_TRUE(drain().empty());
}

TEST_F(PageKeysTest, HotkeysAreThePhysicalKeysWhateverTheMaps) {
  keys = withMaps({mapOf("f", "a"), mapOf("lalt", "space")});
  down("ControlLeft", "Control");
  down("AltLeft", "Alt");
  down("KeyF", "f");
  EXPECT_EQ(hotkeys, (std::vector{web::PageHotkey::Fullscreen}));
}

TEST_F(PageKeysTest, AMappedKeyTypesWhatItsKeyTypesOnAUsLayout) {
  // French layout: the place of Z types "w"; mapped to Space it is Space.
  keys = withMaps({mapOf("z", "space"), mapOf("x", "q")});
  down("KeyZ", "w");
  down("KeyX", "x");
  EXPECT_EQ(drain(), (Entries{{' ', 57}, {'q', 16}}));
  EXPECT_EQ(events[0].key, (PcKey{57, false}));
  up("KeyZ");
  EXPECT_EQ(events.back().key, (PcKey{57, false}));
  EXPECT_EQ(events.back().action, KeyAction::Release);
}

TEST_F(PageKeysTest, WhileAMapMovesShiftKeysTypeWhatTheConsoleMakesOfThem) {
  // Caps Lock acts as Left Shift: the browser's text knows no Shift held,
  // the console does.
  keys = withMaps({mapOf("capslock", "lshift")});
  down("CapsLock", "CapsLock");
  down("KeyA", "a");
  up("KeyA");
  up("CapsLock");
  down("KeyA", "a");
  EXPECT_EQ(drain(), (Entries{{'A', 30}, {'a', 30}}));
}

TEST_F(PageKeysTest, KeysThePcHasNotAreLeftToTheBrowser) {
  EXPECT_FALSE(keys->keyDown("MetaLeft", "Meta", 1));
  EXPECT_FALSE(keys->keyUp("AudioVolumeUp"));
  EXPECT_TRUE(events.empty());
}

TEST_F(PageKeysTest, LosingTheFocusForgetsTheHeldKeys) {
  down("ShiftLeft", "Shift");
  keys->focusLost();
  up("ShiftLeft");  // released by the host already
  ASSERT_EQ(events.size(), 1u);
  down("ShiftLeft", "Shift");
  EXPECT_EQ(events.size(), 2u);
}

}  // namespace
