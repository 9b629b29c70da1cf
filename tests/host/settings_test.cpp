// The player's settings file: its lines, where it lives, the first run that
// writes it, and the command line over it.
#include "host/common/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/launch/launch.h"
#include "host/launch/settings.h"
#include "tests/support/headless_test_support.h"

namespace {

using common::KeyMap;
using common::Settings;
using con::PcKey;
using headless_test::readFile;

// Folder of settings files kept with the tests. FIXTURES_DIR is a string literal from the build,
// so the + joins it to the rest at run time.
const std::string kFixtures = std::string(FIXTURES_DIR) + "/settings/";

// A key is its scan code and the extended flag together. The grey up arrow and keypad 8 share code
// 72 and differ only in the flag, so a map that compared codes alone would take "map up = kp8" for
// no change.
constexpr PcKey kGreyUp{72, true}, kKeypad8{72, false}, kKeypad2{80, false};
constexpr PcKey kSpace{57, false}, kRightAlt{56, true}, kA{30, false}, kB{48, false};
constexpr PcKey kKeypad4{75, false}, kZ{44, false}, kX{45, false}, kComma{51, false},
    kPeriod{52, false}, kEnter{28, false}, kY{21, false}, kN{49, false};

// Builds an expected value from the defaults plus one change, so a row names only what its line
// sets. The parameter is a plain function pointer: the lambdas given to it must capture nothing.
Settings with(void (*change)(Settings&)) {
  Settings s;
  change(s);
  return s;
}

// Each row is parsed as a whole text of one line, which is why every warning starts with "f:1:".
// Good rows are compared as complete Settings, so a line that also touched another setting would
// fail.
TEST(SettingsFile, EachLineSetsItsSettingAndABadOneIsNamedAndLeftOut) {
  // The common tail of the unknown-key messages. The rows below put the bad word, cut from one
  // side of the map, in front of it.
  const std::string keys =
      " (key names as scripts name them: a, comma, space, enter, up, kp8, ralt, ...)";
  struct Case {
    std::string line;
    Settings expected;
    // Empty means that no warning at all may come, not that its text is left unchecked.
    std::string warning;  // after "f:1: ", before "; the line is left out"
  };
  const Settings defaults;
  // Rows that expect the defaults without a warning show that a line is accepted: "Volume = 100"
  // and "mute = false" set what already holds, and blank or comment lines set nothing. Rows that
  // expect the defaults with a warning show that the bad value was dropped.
  const std::vector<Case> cases = {
      {"volume = 40", with([](Settings& s) { s.volume = 40; }), ""},
      {"volume=0", with([](Settings& s) { s.volume = 0; }), ""},
      {"  Volume\t=  100   # loud", defaults, ""},
      {"mute = yes", with([](Settings& s) { s.mute = true; }), ""},
      {"mute = On\r", with([](Settings& s) { s.mute = true; }), ""},
      {"mute = false", defaults, ""},
      {"fullscreen = TRUE", with([](Settings& s) { s.fullscreen = true; }), ""},
      {"map up = kp8", with([](Settings& s) {
         // The first key of a pair is the one pressed, the second the one it becomes: FROM on the
         // left of the line, TO on the right.
         s.keyMaps = {{kGreyUp, kKeypad8}};
       }),
       ""},
      {"map space=ralt", with([](Settings& s) {
         s.keyMaps = {{kSpace, kRightAlt}};
       }),
       ""},
      {"MAP A = B", with([](Settings& s) {
         s.keyMaps = {{kA, kB}};
       }),
       ""},
      {"map pad.a = ralt", with([](Settings& s) {
         s.padMaps = {{common::PadControl::A, {kRightAlt}}};
       }),
       ""},
      {"map PAD.DpLeft=KP4", with([](Settings& s) {
         s.padMaps = {{common::PadControl::DpadLeft, {kKeypad4}}};
       }),
       ""},
      {"map pad.y = Shift+y", with([](Settings& s) {
         // Shift is a flag beside the key and not part of it: "Shift+y" keeps the scan code of y,
         // 21, and sets the second member, which the other pad rows leave off.
         s.padMaps = {{common::PadControl::Y, {kY, true}}};
       }),
       ""},
      {"map pad.lsleft = comma", with([](Settings& s) {
         s.padMaps = {{common::PadControl::LeftStickLeft, {kComma}}};
       }),
       ""},
      {"# a comment", defaults, ""},
      {" \t ", defaults, ""},
      {"\r", defaults, ""},
      // Bad lines: named, and the setting keeps its default.
      {"volume = 101", defaults, "volume wants a whole number 0-100, not '101'"},
      {"volume = -5", defaults, "volume wants a whole number 0-100, not '-5'"},
      {"volume = loud", defaults, "volume wants a whole number 0-100, not 'loud'"},
      {"volume = 99999999999999999999", defaults,
       "volume wants a whole number 0-100, not '99999999999999999999'"},
      {"volume =", defaults, "volume wants a whole number 0-100, not ''"},
      {"mute = maybe", defaults, "mute wants yes or no, not 'maybe'"},
      {"fullscreen = 1", defaults, "fullscreen wants yes or no, not '1'"},
      {"map up = jump", defaults, "unknown key 'jump'" + keys},
      {"map jump = up", defaults, "unknown key 'jump'" + keys},
      {"map up kp8", defaults, "'map up kp8' is not NAME = VALUE"},
      {"map pad.jump = enter", defaults,
       "unknown gamepad control 'pad.jump' (" + std::string(common::padControlNames()) + ")"},
      {"map pad.a = jump", defaults, "unknown key 'jump'" + keys},
      {"map pad.a = shift+", defaults, "unknown key ''" + keys},
      {"map pad.a = pad.b", defaults, "unknown key 'pad.b'" + keys},
      {"map kp4 = pad.dpleft", defaults, "unknown key 'pad.dpleft'" + keys},
      {"map pad.a = enter kp2", defaults,
       "map wants one key on each side: map FROM = TO (map up = kp8)"},
      {"map = kp8", defaults, "map wants one key on each side: map FROM = TO (map up = kp8)"},
      {"map up = kp8 kp2", defaults,
       "map wants one key on each side: map FROM = TO (map up = kp8)"},
      {"map up =", defaults, "map wants one key on each side: map FROM = TO (map up = kp8)"},
      {"colour = red", defaults,
       "unknown setting 'colour' (volume, mute, fullscreen, screenshots, map)"},
      {"volume 3 = 4", defaults,
       "unknown setting 'volume 3' (volume, mute, fullscreen, screenshots, map)"},
      {"= 4", defaults, "unknown setting '' (volume, mute, fullscreen, screenshots, map)"},
      {"loud", defaults, "'loud' is not NAME = VALUE"},
      // What a message shows of a bad word: 40 bytes, control bytes as '?'.
      {"mute = " + std::string(50, 'x'), defaults,
       "mute wants yes or no, not '" + std::string(40, 'x') + "...'"},
      {"mute = \x1b[2J", defaults, "mute wants yes or no, not '?[2J'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::vector<std::string> warnings;
    EXPECT_EQ(common::parseSettings(c.line, "f", warnings), c.expected);
    // Every message has the same frame: the name given for the text, the line number, the reason,
    // and what became of the line. The rows hold only the reason.
    const std::vector<std::string> expected =
        c.warning.empty()
            ? std::vector<std::string>{}
            : std::vector<std::string>{"f:1: " + c.warning + "; the line is left out"};
    EXPECT_EQ(warnings, expected);
  }
}

TEST(SettingsFile, ABadLinesBytesReachTheTerminalOnlyAsText) {
  // A byte that is no printable character as \xHH, as a script's message
  // shows it: the C1 controls above all (0x9B is CSI to a terminal, raw or
  // as UTF-8), and every byte of no UTF-8 character. UTF-8 text is shown as
  // it is, and a word cut short ends on a whole character.
  struct Case {
    std::string value;
    std::string shown;
  };
  // Several literals are split after an escape because a hex escape in C++ takes every hex digit
  // that follows: "\x9b2J" in one piece would read the 2 as part of the number.
  const std::vector<Case> cases = {
      {"\x9b"
       "2J",
       "\\x9B2J"},
      {"\xc2\x9b"
       "2J",
       "\\xC2\\x9B2J"},
      {"\xc2\x80\xc2\x9f", "\\xC2\\x80\\xC2\\x9F"},
      {"j\xc3\xa4", "j\xc3\xa4"},  // U+00E4
      {"\xc2\xa0x", "\xc2\xa0x"},  // U+00A0, the first past the C1 controls
      {"\xe6\x97\xa5\xe6\x9c\xac", "\xe6\x97\xa5\xe6\x9c\xac"},  // two CJK characters
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},                  // U+1F600
      {"\xf4\x8f\xbf\xbf", "\xf4\x8f\xbf\xbf"},                  // U+10FFFF, the last
      {"\x80", "\\x80"},                                         // a continuation alone
      {"\xff\xfe", "\\xFF\\xFE"},
      {"\xc0\xaf", "\\xC0\\xAF"},                    // an overlong '/'
      {"\xe0\x80\xaf", "\\xE0\\x80\\xAF"},           // another
      {"\xed\xa0\x80", "\\xED\\xA0\\x80"},           // a surrogate
      {"\xf4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},  // past U+10FFFF
      {"\xe6\x97", "\\xE6\\x97"},                    // cut short at the end
      {"\xe6\x97x", "\\xE6\\x97x"},                  // and before a letter
      {std::string(39, 'x') + "\xc3\xa4", std::string(39, 'x') + "..."},
      {std::string(38, 'x') + "\xc3\xa4!", std::string(38, 'x') + "\xc3\xa4..."},
  };
  // Each value follows "mute = ", where none of them is a yes or a no, so every row ends in the
  // same warning and only the quoted word differs. The last two rows are both 41 bytes against a
  // limit of 40. After 39 letters the two-byte character would end at byte 41, so it goes whole;
  // after 38 it ends at byte 40 and stays, and the "!" goes.
  for (const Case& c : cases) {
    // PrintToString escapes the bytes, so a failing row does not send raw control bytes to the
    // terminal of whoever runs the tests.
    SCOPED_TRACE(testing::PrintToString(c.value));
    std::vector<std::string> warnings;
    EXPECT_EQ(common::parseSettings("mute = " + c.value, "f", warnings), Settings{});
    EXPECT_EQ(warnings, std::vector<std::string>{"f:1: mute wants yes or no, not '" + c.shown +
                                                 "'; the line is left out"});
  }
  // Every kind of bad line shows its words so.
  for (const auto& [line, warning] : std::vector<std::pair<std::string, std::string>>{
           {"\x9b"
            "31m = 1",
            "unknown setting '\\x9B31m' (volume, mute, fullscreen, screenshots, map)"},
           {"\x9b"
            "31m",
            "'\\x9B31m' is not NAME = VALUE"},
           {"volume = \x9b"
            "1",
            "volume wants a whole number 0-100, not '\\x9B1'"},
           {"map up = \xc3\xbc\x9b",
            "unknown key '\xc3\xbc\\x9B' (key names as scripts name them: a, comma, space, enter, "
            "up, kp8, ralt, ...)"},
       }) {
    SCOPED_TRACE(testing::PrintToString(line));
    std::vector<std::string> warnings;
    // Only the warning matters here; that a bad line changes nothing is checked by the rows above.
    common::parseSettings(line, "f", warnings);
    EXPECT_EQ(warnings, std::vector<std::string>{"f:1: " + warning + "; the line is left out"});
  }
}

TEST(SettingsFile, LinesCountFromOneAndTheGoodLinesAroundABadOneHold) {
  std::vector<std::string> warnings;
  const Settings s = common::parseSettings(
      "# settings\n\nvolume = 30\nmute = perhaps\nmap a = b\nvolume = 20\nvolume = x\n"
      "map a = space\nfullscreen = yes",
      "/home/u/.config/zentar/settings", warnings);
  EXPECT_EQ(s.volume, 20);  // the later good line; the bad one after it changes nothing
  EXPECT_FALSE(s.mute);
  EXPECT_TRUE(s.fullscreen);  // the last line needs no line end
  EXPECT_EQ(common::KeyMaps(s.keyMaps).apply(kA), kSpace);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "/home/u/.config/zentar/settings:4: mute wants yes or no, not "
                          "'perhaps'; the line is left out",
                          "/home/u/.config/zentar/settings:7: volume wants a whole number 0-100, "
                          "not 'x'; the line is left out"}));
}

// The text with the commented key maps it suggests taken in.
std::string withSuggestionsTakenIn(std::string text) {
  // Erasing two characters takes the "# " and leaves "map ...", so each pass removes one match and
  // the loop ends. Any line with "# map " in it is turned into a live setting, so a sentence of
  // the default text that began that way would become a bad line and fail the test through its
  // warning.
  for (std::size_t at; (at = text.find("# map ")) != std::string::npos;) text.erase(at, 2);
  return text;
}

TEST(SettingsFile, EachGameWritesItsDefaultsWithItsOwnSuggestedMapsAndPadMaps) {
  const std::vector<KeyMap> zentarSuggests = {{kZ, kComma}, {kX, kPeriod}};
  struct Case {
    std::string game;
    std::vector<KeyMap> suggested;  // the commented maps, taken in
    // Words that may appear nowhere in the game's text, not even in its comments, so that one
    // game's file does not suggest the other's keys.
    std::vector<std::string> absent;
  };
  // "ralt\n" carries its line end, so it matches a line that ends in ralt and not the word within
  // a sentence.
  const std::vector<Case> cases = {
      {"veldrak", common::arrowsAsKeypadMaps(), {"map z", "map x"}},
      {"zentar", zentarSuggests, {"kp8", "kp4", "keypad", "arrows-as-keypad", "ralt\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game);
    const std::string text = common::defaultSettingsText(c.game);
    std::vector<std::string> warnings;
    // Ties the text written on a first run to the settings used without a file: whoever changes a
    // default must change both, or the first and second run of a game would differ. The suggested
    // maps are still comments here and so do not count.
    EXPECT_EQ(common::parseSettings(text, "f", warnings), common::defaultSettings(c.game));
    EXPECT_TRUE(warnings.empty());
    // Every setting is there, with its value.
    for (const char* line : {"\nvolume = 100\n", "\nmute = no\n", "\nfullscreen = no\n"})
      EXPECT_NE(text.find(line), std::string::npos) << line;
    // Only the key maps are compared, since taking in the suggestions should change nothing else.
    // The warnings vector was just found empty, so it serves again for this parse.
    EXPECT_EQ(common::parseSettings(withSuggestionsTakenIn(text), "f", warnings).keyMaps,
              c.suggested);
    EXPECT_TRUE(warnings.empty());
    for (const std::string& word : c.absent) EXPECT_EQ(text.find(word), std::string::npos) << word;
  }
}

TEST(SettingsFile, EachGamesPadMapsAreItsOwnKeys) {
  using common::PadControl;
  // Goes through PadMaps instead of searching the list, so it tests the key a control really
  // gives. A control without a map gives no value, which the nullopt rows rely on.
  const auto padKeyOf = [](const std::string& game, PadControl control) {
    return common::PadMaps(common::defaultSettings(game).padMaps).apply(control);
  };
  struct Case {
    std::string game;
    PadControl control;
    std::optional<common::PadKey> key;
  };
  // The d-pad and the left stick are separate controls, and each needs a map of its own. The
  // nullopt rows pin what is left unmapped on purpose by the expected tables: zentar has no key
  // for up, and console-script none for A.
  const std::vector<Case> cases = {
      {"veldrak", PadControl::DpadLeft, common::PadKey{kKeypad4}},
      {"veldrak", PadControl::LeftStickLeft, common::PadKey{kKeypad4}},
      {"veldrak", PadControl::DpadUp, common::PadKey{kKeypad8}},
      {"veldrak", PadControl::LeftStickDown, common::PadKey{kKeypad2}},
      {"veldrak", PadControl::A, common::PadKey{kRightAlt}},
      {"veldrak", PadControl::X, common::PadKey{kEnter}},
      {"veldrak", PadControl::Y, common::PadKey{kY}},
      {"veldrak", PadControl::B, common::PadKey{kN}},
      {"veldrak", PadControl::Start, common::PadKey{con::kPauseKey}},
      {"veldrak", PadControl::RightStickLeft, std::nullopt},
      {"zentar", PadControl::DpadLeft, common::PadKey{kComma}},
      {"zentar", PadControl::LeftStickRight, common::PadKey{kPeriod}},
      {"zentar", PadControl::DpadUp, std::nullopt},
      {"zentar", PadControl::A, common::PadKey{kEnter}},
      {"zentar", PadControl::Y, common::PadKey{kY, true}},  // its question wants a capital
      {"zentar", PadControl::B, common::PadKey{kN}},
      {"zentar", PadControl::Start, common::PadKey{con::kPauseKey}},
      {"console-script", PadControl::A, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.game + " " + std::string(common::nameOfPadControl(c.control)));
    EXPECT_EQ(padKeyOf(c.game, c.control), c.key);
  }
}

TEST(SettingsFile, LivesInTheUsersConfigurationFolder) {
  struct Case {
    const char* xdgConfigHome;
    const char* home;
    std::optional<std::string> path;
  };
  // An absolute XDG_CONFIG_HOME wins; unset, empty or relative, it gives way to .config under
  // HOME, which must be absolute as well. Slashes at the end are folded, so "/x/cfg//" and "/"
  // still give a path with single slashes. The values come in as arguments, so this test leaves
  // the environment alone.
  const std::vector<Case> cases = {
      {"/x/cfg", "/home/u", "/x/cfg/zentar/settings"},
      {"/x/cfg//", "/home/u", "/x/cfg/zentar/settings"},
      {"/", "/home/u", "/zentar/settings"},
      {nullptr, "/home/u", "/home/u/.config/zentar/settings"},
      {"", "/home/u", "/home/u/.config/zentar/settings"},
      {"cfg", "/home/u/", "/home/u/.config/zentar/settings"},  // not absolute: left aside
      {nullptr, nullptr, std::nullopt},
      {"cfg", "home", std::nullopt},
  };
  for (const Case& c : cases) {
    // A std::string must not be made from a null pointer, so an unset variable gets a word of its
    // own in the trace.
    SCOPED_TRACE(std::string(c.xdgConfigHome ? c.xdgConfigHome : "(unset)") + ", " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(common::settingsPath("zentar", c.xdgConfigHome, c.home), c.path);
  }
}

// Runs with XDG_CONFIG_HOME at a fresh folder of its own, put back after.
class SettingsFirstRun : public testing::Test {
 protected:
  // The old value is copied before use() calls setenv, because the pointer from getenv may not
  // outlive a change to the variable. The folder chosen lies two levels below the root and does
  // not exist yet, so a first run has to make the parents too.
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    root_ = headless_test::tempPath("config");
    std::filesystem::create_directories(root_);
    use(root_ + "/deeper/config");
  }
  // A variable that was unset is unset again instead of being left empty, so the tests that follow
  // meet the environment as it was.
  void TearDown() override {
    if (saved_)
      setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(root_);
  }
  // Changes the member and the environment together: path() reads the one and loadSettings the
  // other, and setting only one would make a test look at a file the code never touched.
  void use(const std::string& configHome) {
    configHome_ = configHome;
    setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  }
  std::string path() const { return configHome_ + "/zentar/settings"; }

  std::string root_, configHome_;
  // No value means that XDG_CONFIG_HOME was not set when the test began.
  std::optional<std::string> saved_;
};

TEST_F(SettingsFirstRun, WritesTheDefaultsOnceAndNeverOverTheFile) {
  const common::SettingsFile first = common::loadSettings("zentar");
  EXPECT_EQ(first.settings, common::defaultSettings("zentar"));
  EXPECT_EQ(first.messages, (std::vector<std::string>{"wrote the default settings to " + path()}));
  EXPECT_EQ(readFile(path()), common::defaultSettingsText("zentar"));
  struct stat st {};
  ASSERT_EQ(::stat(configHome_.c_str(), &st), 0);
  // The mask leaves the permission bits only, without the file type that st_mode also holds. 0700
  // means the group and others get nothing.
  EXPECT_EQ(st.st_mode & 0777, 0700u);  // the configuration folder is the user's own

  // The next run reads it and says nothing.
  const common::SettingsFile second = common::loadSettings("zentar");
  EXPECT_EQ(second.settings, common::defaultSettings("zentar"));
  EXPECT_TRUE(second.messages.empty());

  // The player's own file is read as it stands, and stays as it is.
  std::ofstream(path(), std::ios::trunc) << "volume = 7\n";
  // The stream above was a temporary, closed at the end of its statement, so the new text is on
  // disk before this call reads it.
  const common::SettingsFile edited = common::loadSettings("zentar");
  EXPECT_EQ(edited.settings.volume, 7);
  EXPECT_TRUE(edited.messages.empty());
  EXPECT_EQ(readFile(path()), "volume = 7\n");
}

TEST_F(SettingsFirstRun, EveryLineOfAFileIsApplied) {
  std::filesystem::create_directories(configHome_ + "/zentar");
  // copy_file makes no folders, hence the line before. The values expected below are those of the
  // fixture, which the command line test further down also reads: a change to that file needs a
  // change in both places.
  std::filesystem::copy_file(kFixtures + "every-line.settings", path());
  const common::SettingsFile file = common::loadSettings("zentar");
  EXPECT_TRUE(file.messages.empty());
  EXPECT_EQ(file.settings.volume, 35);
  EXPECT_TRUE(file.settings.mute);
  EXPECT_TRUE(file.settings.fullscreen);
  EXPECT_EQ(file.settings.keyMaps, (std::vector<KeyMap>{{kGreyUp, kKeypad8}, {kSpace, kRightAlt}}));
}

TEST_F(SettingsFirstRun, AFileWithoutPadMapsGetsTheGamesOwnAndOneWithAnyHasOnlyItsOwn) {
  std::filesystem::create_directories(configHome_ + "/zentar");
  const std::vector<common::PadMap> zentarPads = common::defaultSettings("zentar").padMaps;
  // With an empty default list, a file without pad maps would pass even if the game's own were
  // never filled in.
  ASSERT_FALSE(zentarPads.empty());
  struct Case {
    std::string text;
    std::vector<common::PadMap> padMaps;
  };
  // Pad maps are all or nothing: one good pad line replaces the game's whole list, so the third
  // row has A and no other control. A key map does not count, and neither does a pad line that was
  // left out as bad.
  const std::vector<Case> cases = {
      {"volume = 7\nmap up = kp8\n", zentarPads},
      {"", zentarPads},
      {"map pad.a = space\n", {{common::PadControl::A, {kSpace}}}},
      // A bad pad line is no pad map.
      {"map pad.nothing = space\n", zentarPads},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path(), std::ios::trunc) << c.text;
    EXPECT_EQ(common::loadSettings("zentar").settings.padMaps, c.padMaps);
    EXPECT_EQ(readFile(path()), c.text) << "the player's file was written";
  }
}

TEST_F(SettingsFirstRun, WhatGoesWrongIsOneMessageAndTheDefaultsHold) {
  struct Case {
    std::string what;
    // Sets up the obstacle before the settings are loaded. Each row works under a name of its own
    // in the shared root, so what one leaves behind does not disturb the next.
    void (*prepare)(const std::string& root);
    std::string configHome;  // under the test's root
    std::string message;     // with ROOT for the root
  };
  const std::vector<Case> cases = {
      {"a file where a folder should be",
       [](const std::string& root) { std::ofstream(root + "/file") << "x"; }, "/file/config",
       "cannot read ROOT/file/config/zentar/settings: Not a directory; using the defaults"},
      {"a folder where the file should be",
       [](const std::string& root) {
         std::filesystem::create_directories(root + "/dir/zentar/settings");
       },
       "/dir",
       "cannot read ROOT/dir/zentar/settings: it is not a regular file; using the defaults"},
      {"a FIFO where the file should be, which must not hang the start",
       [](const std::string& root) {
         std::filesystem::create_directories(root + "/fifo/zentar");
         // Opening a FIFO to read waits until someone opens it to write, and here nobody does. The
         // ASSERT returns from this lambda only, not from the test.
         ASSERT_EQ(::mkfifo((root + "/fifo/zentar/settings").c_str(), 0600), 0);
       },
       "/fifo",
       "cannot read ROOT/fifo/zentar/settings: it is not a regular file; using the defaults"},
      {"a file far too large",
       [](const std::string& root) {
         std::filesystem::create_directories(root + "/large/zentar");
         // 2 << 20 is 2,097,152 bytes, all '#'. Read as text this would be one harmless comment,
         // so nothing but its size can bring the message.
         std::ofstream(root + "/large/zentar/settings") << std::string(2 << 20, '#');
       },
       "/large",
       "cannot read ROOT/large/zentar/settings: it is far too large for a settings file; using "
       "the defaults"},
      {"a bad line",
       [](const std::string& root) {
         std::filesystem::create_directories(root + "/bad/zentar");
         std::ofstream(root + "/bad/zentar/settings") << "volume = 50\n\nmute = loud\n";
       },
       "/bad",
       "ROOT/bad/zentar/settings:3: mute wants yes or no, not 'loud'; the line is left out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.prepare(root_);
    use(root_ + c.configHome);
    const common::SettingsFile file = common::loadSettings("zentar");
    std::string message = c.message;
    message.replace(message.find("ROOT"), 4, root_);
    EXPECT_EQ(file.messages, std::vector<std::string>{message});
    // The bad-line row also has the good line "volume = 50", so the whole of Settings cannot be
    // compared with the defaults for every row; mute is what they share.
    EXPECT_FALSE(file.settings.mute);
  }
}

TEST_F(SettingsFirstRun, ALinkToNoFileInItsPlaceIsOneMessageAndNothingIsWrittenThroughIt) {
  struct Case {
    std::string what;
    std::string target;  // of the link, ROOT for the test's root
    std::string shown;   // in the message, the same when empty
  };
  // The second row is the telling one: its folder exists, so a plain create would follow the link
  // and make the file there. In the third even the folder is missing. The first target is relative
  // and is resolved from the folder that holds the link.
  const std::vector<Case> cases = {
      {"a link beside it", "mine.settings", ""},
      {"a link into a folder that is there", "ROOT/dotfiles/zentar.settings", ""},
      {"a link into a folder that is not", "ROOT/nowhere/zentar.settings", ""},
      {"a link whose name is no text",
       "\x9b"
       "2J",
       "\\x9B2J"},
  };
  std::filesystem::create_directories(root_ + "/dotfiles");
  std::filesystem::create_directories(configHome_ + "/zentar");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string target = c.target;
    if (target.starts_with("ROOT")) target.replace(0, 4, root_);
    // remove takes away the link itself and not its target, and it is no error that the first
    // round finds nothing there.
    std::filesystem::remove(path());
    std::filesystem::create_symlink(target, path());
    const common::SettingsFile file = common::loadSettings("zentar");
    EXPECT_EQ(file.messages,
              std::vector<std::string>{"cannot read " + path() + ": it is a symbolic link to " +
                                       (c.shown.empty() ? target : c.shown) +
                                       ", which does not exist; using the defaults"});
    EXPECT_EQ(file.settings, common::defaultSettings("zentar"));
    // is_symlink looks at the link and exists follows it. Together they say that the link was
    // neither replaced by a file nor given a target.
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    EXPECT_FALSE(std::filesystem::exists(path())) << "written through the link";
  }
}

TEST_F(SettingsFirstRun, AFolderThatCannotBeMadeIsOneMessage) {
  // Nothing may make folders in /proc, not even root.
  use("/proc/settings-test");
  const common::SettingsFile file = common::loadSettings("zentar");
  // An ASSERT, since messages[0] below may only be read when there is a message.
  ASSERT_EQ(file.messages.size(), 1u);
  const std::string head = "cannot make the settings folder /proc/settings-test/zentar: ";
  // Only the start is compared; the system's reason after the colon is left open.
  EXPECT_EQ(file.messages[0].substr(0, head.size()), head);
  EXPECT_EQ(file.settings, common::defaultSettings("zentar"));
}

TEST_F(SettingsFirstRun, NoHomeAtAllIsOneMessage) {
  const char* home = std::getenv("HOME");
  // Copied before unsetenv, for the pointer from getenv may not be valid afterwards. HOME is put
  // back here, before the checks, because TearDown restores only XDG_CONFIG_HOME.
  const std::optional<std::string> savedHome =
      home ? std::optional<std::string>(home) : std::nullopt;
  unsetenv("XDG_CONFIG_HOME");
  unsetenv("HOME");
  const common::SettingsFile file = common::loadSettings("zentar");
  if (savedHome) setenv("HOME", savedHome->c_str(), 1);
  EXPECT_EQ(file.messages, (std::vector<std::string>{"no settings file: neither XDG_CONFIG_HOME "
                                                     "nor HOME names an absolute folder"}));
  EXPECT_EQ(file.settings, common::defaultSettings("zentar"));
}

// --- The command line over the file ------------------------------------------

launch::Options commandLine(const std::vector<std::string>& args) {
  std::string error;
  const std::optional<launch::Options> o = launch::parseOptions(args, error);
  EXPECT_TRUE(o) << error;
  // EXPECT does not stop the test, so a failed parse gives default options instead of reading an
  // empty optional.
  return o.value_or(launch::Options{});
}

TEST(SettingsCommandLine, WinsOverTheFile) {
  std::vector<std::string> warnings;
  const Settings file =
      common::parseSettings(readFile(kFixtures + "every-line.settings"), "f", warnings);
  ASSERT_TRUE(warnings.empty());
  struct Case {
    std::vector<std::string> args;
    int volume;
    PcKey greyUp, space, greyDown;  // what these physical keys give
  };
  const PcKey kGreyDown{80, true};
  // The file sets volume 35, up to kp8 and space to ralt. A map from the command line replaces the
  // file's map of the same key only: "up=kp2" leaves space at ralt, and "space=space" gives the
  // key back its own meaning. --arrows-as-keypad covers all the arrows, so the grey down arrow,
  // which the file leaves alone, becomes kp2.
  const std::vector<Case> cases = {
      {{}, 35, kKeypad8, kRightAlt, kGreyDown},
      {{"--volume", "80"}, 80, kKeypad8, kRightAlt, kGreyDown},
      {{"--volume", "0"}, 0, kKeypad8, kRightAlt, kGreyDown},
      {{"--map", "up=kp2"}, 35, kKeypad2, kRightAlt, kGreyDown},
      {{"--map", "space=space"}, 35, kKeypad8, kSpace, kGreyDown},
      {{"--arrows-as-keypad"}, 35, kKeypad8, kRightAlt, kKeypad2},
      // Of the command line's own, the later wins.
      {{"--arrows-as-keypad", "--map", "up=kp2"}, 35, kKeypad2, kRightAlt, kKeypad2},
      {{"--map", "up=kp2", "--arrows-as-keypad"}, 35, kKeypad8, kRightAlt, kKeypad2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const launch::Options o = launch::mergeSettings(commandLine(c.args), file);
    EXPECT_EQ(o.volume, c.volume);
    // No row has a flag for these two, so they must come through from the file, which sets both.
    EXPECT_TRUE(o.mute);
    EXPECT_TRUE(o.fullscreen);
    const common::KeyMaps maps(o.keyMaps);
    EXPECT_EQ(maps.apply(kGreyUp), c.greyUp);
    EXPECT_EQ(maps.apply(kSpace), c.space);
    EXPECT_EQ(maps.apply(kGreyDown), c.greyDown);
  }
  // The flags turn on what the file leaves off.
  const launch::Options flags =
      launch::mergeSettings(commandLine({"--mute", "--fullscreen"}), Settings{});
  EXPECT_TRUE(flags.mute);
  EXPECT_TRUE(flags.fullscreen);
  // With neither a file value nor an argument, the volume still ends as a definite number.
  EXPECT_EQ(flags.volume, common::kDefaultVolume);
  EXPECT_TRUE(flags.keyMaps.empty());
}

TEST(SettingsCommandLine, BadValuesAreNamedByTheirArgument) {
  const std::string keys =
      "two keys as scripts name them (a, comma, space, enter, up, kp8, ralt, ...)";
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Arguments count from one after the program's name. A bad value is named by its own place, so
  // "up=jump" after --mute and --map is argument 3, while a missing value is named by its flag,
  // argument 1. The two --headless rows reject a combination, so no single place is given.
  const std::vector<Case> cases = {
      {{"--volume", "101"}, "argument 2: --volume wants a whole number 0-100, not '101'"},
      {{"--map", "up"},
       "argument 2: --map wants FROM=TO, two keys as scripts name them (up=kp8), not 'up'"},
      {{"--mute", "--map", "up=jump"}, "argument 3: --map wants " + keys + ", not 'up=jump'"},
      {{"--map", "=kp8"}, "argument 2: --map wants " + keys + ", not '=kp8'"},
      {{"--map", "up=kp8=kp2"}, "argument 2: --map wants " + keys + ", not 'up=kp8=kp2'"},
      {{"--map"}, "argument 1: --map needs a value"},
      {{"--headless", "--map", "up=kp8"},
       "--map and --fullscreen are for the window; a script names the keys the game gets"},
      {{"--headless", "--fullscreen"},
       "--map and --fullscreen are for the window; a script names the keys the game gets"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::string error;
    EXPECT_FALSE(launch::parseOptions(c.args, error));
    EXPECT_EQ(error, c.error);
  }
}

TEST(SettingsCommandLine, ABadCommandLineLeavesNoSettingsFileMade) {
  const std::string bad = headless_test::writeTempFile("bad.script", "0 press nosuchkey\n");
  struct Case {
    std::string arguments;
    int status;
    bool written;
  };
  // Status 2 is a bad command line and 1 a failure after it. The last row shows the order: the
  // settings file is written once the arguments hold and before the display is opened.
  const std::vector<Case> cases = {
      {"--script " + bad, 2, false},
      {"--map up=jump", 2, false},
      {"--screenshot /nonexistent/dir/s.png", 2, false},
      // A good one goes as far as the display, which is not there.
      {"--map up=kp8", 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const std::string config = headless_test::tempPath("config");
    // env drops the display variables and sets the configuration folder for the child alone, so
    // the result does not depend on a desktop being there and the user's own settings are not
    // touched.
    const headless_test::CommandResult r = headless_test::runCommand(
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
        "XDG_CONFIG_HOME=" +
        config + " " + ZENTAR_BIN + " " + c.arguments);
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_EQ(std::filesystem::exists(config + "/zentar/settings"), c.written) << r.err;
    // Removed in every round, so a file found by the check above was made by that round's run.
    std::filesystem::remove_all(config);
  }
}

}  // namespace
