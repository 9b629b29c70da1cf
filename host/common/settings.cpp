#include "host/common/settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/common/command_line.h"
#include "host/common/game_settings.h"
#include "host/common/key_names.h"
#include "host/common/script.h"

namespace common {

namespace {

// A settings file is a few hundred bytes; anything this large is some other
// file in its place, and is not read.
constexpr off_t kLargestFile_bytes = 1 << 20;
// Of a bad word, messages show this much.
constexpr std::size_t kShownBytes = 40;
// What the names of gamepad controls begin with, and a key to hold Shift with.
constexpr std::string_view kPadPrefix = "pad.";
constexpr std::string_view kShiftPrefix = "shift+";

// Changes ASCII letters only, whatever the locale; other bytes pass through.
std::string lowered(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The length of the UTF-8 character at the start of `s` (2 to 4 bytes), or 0
// when its bytes are none: a stray or missing continuation, an overlong form,
// a surrogate, past U+10FFFF, or a C1 control (U+0080-U+009F, among them
// U+009B, which a terminal takes for CSI).
std::size_t utf8Character(std::string_view s) {
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const auto inRange = [&](std::size_t i, unsigned char low, unsigned char high) {
    return i < s.size() && at(i) >= low && at(i) <= high;
  };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    if (lead == 0xC2) low = 0xA0;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (!inRange(1, low, high)) return 0;
  for (std::size_t i = 2; i < length; ++i)
    if (!inRange(i, 0x80, 0xBF)) return 0;
  return length;
}

// A word of the file as a message shows it: at most `most` bytes of it (whole
// characters) and "..." when there is more; control bytes as '?', other
// bytes that are no printable character as \xHH (as script messages show
// them, quotedToken), so that no byte of the file can act on the terminal;
// UTF-8 text as it is.
std::string shown(std::string_view s, std::size_t most = kShownBytes) {
  std::string out;
  std::size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    const std::size_t utf8 = c >= 128 ? utf8Character(s.substr(i)) : 0;
    const std::size_t length = std::max<std::size_t>(utf8, 1);
    if (i + length > most) break;
    if (c < 32 || c == 127) {
      out += '?';
    } else if (c < 128 || utf8 > 0) {
      out += s.substr(i, length);
    } else {
      const std::string quoted = quotedToken(s.substr(i, 1));  // '\xHH'
      out += quoted.substr(1, quoted.size() - 2);
    }
    i += length;
  }
  if (i < s.size()) out += "...";
  return out;
}

std::optional<bool> parseYesNo(std::string_view text) {
  const std::string v = lowered(text);
  if (v == "yes" || v == "on" || v == "true") return true;
  if (v == "no" || v == "off" || v == "false") return false;
  return std::nullopt;
}

std::optional<con::PcKey> namedKey(std::string_view name, std::string& error) {
  // Lowered first, so `KP8` and `kp8` name the same key.
  const std::optional<con::PcKey> key = keyFromName(lowered(name));
  if (!key)
    error = "unknown key '" + shown(name) +
            "' (key names as scripts name them: a, comma, space, enter, up, kp8, ralt, ...)";
  return key;
}

// One line without its comment, not blank. Sets `error` when it is bad.
void parseLine(std::string_view line, Settings& s, std::string& error) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) {
    error = "'" + shown(line) + "' is not NAME = VALUE";
    return;
  }
  const std::string_view left = trimmed(line.substr(0, equals));
  const std::string_view value = trimmed(line.substr(equals + 1));
  const std::size_t blank = left.find_first_of(" \t");
  const std::string name = lowered(left.substr(0, blank));
  const std::string_view argument =
      blank == std::string_view::npos ? std::string_view{} : trimmed(left.substr(blank));
  if (name == "map") {
    if (argument.empty() || argument.find_first_of(" \t") != std::string_view::npos ||
        value.empty() || value.find_first_of(" \t") != std::string_view::npos) {
      error = "map wants one key on each side: map FROM = TO (map up = kp8)";
      return;
    }
    if (lowered(argument).starts_with(kPadPrefix)) {
      if (const std::optional<PadMap> m = parsePadMap(argument, value, error))
        s.padMaps.push_back(*m);
    } else if (const std::optional<KeyMap> m = parseKeyMap(argument, value, error)) {
      s.keyMaps.push_back(*m);
    }
    return;
  }
  if (name == "screenshots" && argument.empty()) {
    const std::string v = lowered(value);
    if (v == "picture" || v == "both")
      s.screenshots = v == "both" ? ScreenshotForms::PictureAndShown : ScreenshotForms::Picture;
    else
      error = "screenshots wants picture or both, not '" + shown(value) + "'";
    return;
  }
  if (!argument.empty() || (name != "volume" && name != "mute" && name != "fullscreen")) {
    error = "unknown setting '" + shown(left) + "' (volume, mute, fullscreen, screenshots, map)";
    return;
  }
  if (name == "volume") {
    if (const std::optional<int> v = parseVolume(value, error)) s.volume = *v;
    return;
  }
  const std::optional<bool> yes = parseYesNo(value);
  if (!yes) {
    error = name + " wants yes or no, not '" + shown(value) + "'";
    return;
  }
  (name == "mute" ? s.mute : s.fullscreen) = *yes;
}

// Reads errno, so it has to be called before anything else can change it.
std::string systemError(const std::string& what, const std::string& path) {
  return what + " " + path + ": " + std::strerror(errno);
}

// What the symbolic link `path` holds; nullopt when `path` is no link.
std::optional<std::string> linkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return std::nullopt;
  std::string target(4096, '\0');
  const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
  target.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
  return target;
}

// Makes `dir` and any folders above it that are missing.
bool makeFolders(const std::string& dir, mode_t mode) {
  // Goes down from the top, since mkdir makes one level at a time: `/home/u/.config` tries
  // `/home`, then `/home/u`, then the whole. The search starts at 1 to step over the root's slash.
  for (std::size_t slash = dir.find('/', 1);; slash = dir.find('/', slash + 1)) {
    const std::string part = dir.substr(0, slash);
    struct stat st {};
    const bool there = ::stat(part.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    // EEXIST is let through because another process may make the folder between the stat and the
    // mkdir.
    if (!there && ::mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) return true;
  }
}

// Writes the defaults to `path`, which must not exist yet. A half-written
// file is removed again, so that the next run tries afresh.
bool writeDefaults(const std::string& path, const std::string& text, std::string& error) {
  // O_EXCL makes the open fail with EEXIST when the file is already there, so a player's file is
  // never overwritten. loadSettings looks at that errno after the return.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = systemError("cannot write", path);
    return false;
  }
  std::size_t done = 0;
  // A write may take only part of the bytes or be interrupted by a signal, so the loop goes on
  // from `done`.
  while (done < text.size()) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // The message is made first, as close and unlink may change errno.
      error = systemError("cannot write", path);
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  // Some filesystems report a failed write only at the close, so its result counts too.
  if (::close(fd) != 0) {
    error = systemError("cannot write", path);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

// Reads the whole of an open settings file. Sets `error` when it is no
// regular file of a settings file's size, or cannot be read.
bool readOpenFile(int fd, const std::string& path, std::string& text, std::string& error) {
  struct stat st {};
  // Asks the open descriptor and not the path, so the file checked is the file read.
  if (::fstat(fd, &st) != 0) {
    error = systemError("cannot read", path);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    error = "cannot read " + path + ": it is not a regular file";
    return false;
  }
  if (st.st_size > kLargestFile_bytes) {
    error = "cannot read " + path + ": it is far too large for a settings file";
    return false;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = systemError("cannot read", path);
      return false;
    }
    if (n == 0) return true;
    text.append(buffer, static_cast<std::size_t>(n));
    // Checked again while reading, since the file may grow after the fstat. The text passes the
    // limit by at most one buffer before this stops it.
    if (text.size() > static_cast<std::size_t>(kLargestFile_bytes)) {
      error = "cannot read " + path + ": it is far too large for a settings file";
      return false;
    }
  }
}

}  // namespace

std::optional<int> parseVolume(std::string_view text, std::string& error) {
  // The command line's rule for --volume.
  try {
    return wholeNumber(std::string(text), 100);
  } catch (const ValueRefused& refused) {
    // The refusal arrives as an exception and leaves as `error` text, like the other failures in
    // these functions.
    error = "volume wants " + refused.wanted + ", not '" + shown(text) + "'";
    return std::nullopt;
  }
}

std::optional<KeyMap> parseKeyMap(std::string_view from, std::string_view to, std::string& error) {
  // FROM is looked up first, so when both names are bad only that one is reported.
  const std::optional<con::PcKey> fromKey = namedKey(from, error);
  if (!fromKey) return std::nullopt;
  const std::optional<con::PcKey> toKey = namedKey(to, error);
  if (!toKey) return std::nullopt;
  return KeyMap{*fromKey, *toKey};
}

std::optional<PadMap> parsePadMap(std::string_view from, std::string_view to, std::string& error) {
  const std::optional<PadControl> control = padControlFromName(lowered(from));
  if (!control) {
    error =
        "unknown gamepad control '" + shown(from) + "' (" + std::string(padControlNames()) + ")";
    return std::nullopt;
  }
  PadKey padKey;
  if (lowered(to).starts_with(kShiftPrefix)) {
    padKey.withShift = true;
    to.remove_prefix(kShiftPrefix.size());
  }
  const std::optional<con::PcKey> key = namedKey(to, error);
  if (!key) return std::nullopt;
  padKey.key = *key;
  return PadMap{*control, padKey};
}

Settings parseSettings(std::string_view text, const std::string& fileName,
                       std::vector<std::string>& warnings) {
  Settings s;
  int lineNumber = 0;
  while (!text.empty()) {
    // Counted before blank and comment lines are skipped, so the number in a message matches the
    // line in an editor.
    ++lineNumber;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Without a newline the rest is the last line and the text is emptied, which ends the loop.
    // Adding 1 to npos would wrap to 0, remove nothing and loop for ever.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    // The comment goes before the trim, so `volume = 50 # low` is parsed as `volume = 50`. A '#'
    // can therefore never be part of a value.
    line = trimmed(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    // Fresh for each line, as a non-empty `error` is what marks the line as bad.
    std::string error;
    parseLine(line, s, error);
    if (!error.empty())
      warnings.push_back(fileName + ":" + std::to_string(lineNumber) + ": " + error +
                         "; the line is left out");
  }
  return s;
}

std::string defaultSettingsText(const std::string& game) {
  const GameSettings own = gameSettingsOf(game);
  std::string text =
      "# " + game +
      "'s settings, written with their defaults on the first run.\n"
      "# One setting a line; '#' starts a comment. What the command line gives\n"
      "# wins over this file (" +
      game +
      " --help). A bad line is named on standard error\n"
      "# and left out. Delete the file to get the defaults back.\n"
      "\n"
      "# The sound's level, 0-100 of the usual level.\n"
      "volume = 100\n"
      "\n"
      "# yes: no sound at the start. Ctrl+Alt+M turns the sound off and on.\n"
      "mute = no\n"
      "\n"
      "# yes: the window opens fullscreen. Ctrl+Alt+F switches.\n"
      "fullscreen = no\n"
      "\n"
      "# picture: Ctrl+Alt+S writes the console's own picture into your pictures\n"
      "# folder; both: beside it NAME-DATE-TIME-4x3.png, the screen as the window\n"
      "# shows it (4:3, 1600 x 1200).\n"
      "screenshots = picture\n"
      "\n"
      "# Key maps by physical key: map FROM = TO makes the key FROM of your\n"
      "# keyboard act as the key TO; a key with no map is itself. Keys are named\n"
      "# as headless scripts name them: a-z, 0-9, comma, period, space, enter,\n"
      "# escape, lshift, lctrl, lalt, ralt, up, down, left, right, kp0-kp9, f1-f12, ...\n"
      "# A mapped key types what TO types on a US layout.\n";
  if (!own.suggestedMaps.empty()) {
    text += "#\n";
    text += own.suggestedMaps;
  }
  if (!own.padMaps.empty()) {
    text +=
        "\n"
        "# Gamepad maps: map pad.CONTROL = KEY makes a button or a stick's direction\n"
        "# of a game controller act as the key KEY; shift+KEY holds Shift with it.\n"
        "# The controls: pad.a, pad.b, pad.x, pad.y (the face buttons), pad.start,\n"
        "# pad.back, pad.guide, pad.lb, pad.rb (the shoulders), pad.lt, pad.rt (the\n"
        "# triggers), pad.ls, pad.rs (a stick pressed in), pad.dpup, pad.dpdown,\n"
        "# pad.dpleft, pad.dpright (the d-pad), pad.lsup, pad.lsdown, pad.lsleft,\n"
        "# pad.lsright (the left stick pushed), pad.rsup, pad.rsdown, pad.rsleft,\n"
        "# pad.rsright (the right stick). A control with no map does nothing; a file\n"
        "# without any pad map gets the ones below.\n";
    text += own.padMaps;
  }
  return text;
}

Settings defaultSettings(const std::string& game) {
  Settings s;
  std::vector<std::string> unused;
  s.padMaps = parseSettings(gameSettingsOf(game).padMaps, game, unused).padMaps;
  return s;
}

std::optional<std::string> settingsPath(const std::string& game, const char* xdgConfigHome,
                                        const char* home) {
  // Lets the joins below add exactly one slash: `/cfg/` becomes `/cfg` and leads to
  // `/cfg/GAME/settings`. A bare `/` becomes empty, and the path then starts at the root.
  const auto withoutSlashes = [](std::string folder) {
    while (!folder.empty() && folder.back() == '/') folder.pop_back();
    return folder;
  };
  std::string base;
  if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/')
    base = withoutSlashes(xdgConfigHome);
  else if (home != nullptr && home[0] == '/')
    base = withoutSlashes(home) + "/.config";
  else
    return std::nullopt;
  return base + "/" + game + "/settings";
}

SettingsFile loadSettings(const std::string& game) {
  SettingsFile result{defaultSettings(game), {}};
  const std::optional<std::string> path =
      settingsPath(game, std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
  if (!path) {
    result.messages.push_back(
        "no settings file: neither XDG_CONFIG_HOME nor HOME names an absolute folder");
    return result;
  }
  std::string error;
  // Not blocking: a FIFO in the file's place must not hang the start.
  const int fd = ::open(path->c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) {
    std::string text;
    const bool read = readOpenFile(fd, *path, text, error);
    ::close(fd);
    if (!read) {
      result.messages.push_back(error + "; using the defaults");
      return result;
    }
    result.settings = parseSettings(text, *path, result.messages);
    if (result.settings.padMaps.empty()) result.settings.padMaps = defaultSettings(game).padMaps;
    return result;
  }
  if (errno != ENOENT) {
    result.messages.push_back(systemError("cannot read", *path) + "; using the defaults");
    return result;
  }
  // A link in the file's place that leads to no file is the player's own:
  // the defaults are not written through it.
  if (std::optional<std::string> target = linkTarget(*path)) {
    result.messages.push_back("cannot read " + *path + ": it is a symbolic link to " +
                              shown(*target, target->size()) +
                              ", which does not exist; using the defaults");
    return result;
  }
  const std::string folder = path->substr(0, path->rfind('/'));
  const std::string base = folder.substr(0, folder.rfind('/'));
  // The configuration folder is the user's own; the game's folder in it is
  // an ordinary one.
  if ((!base.empty() && !makeFolders(base, 0700)) || !makeFolders(folder, 0755)) {
    result.messages.push_back(systemError("cannot make the settings folder", folder));
    return result;
  }
  if (!writeDefaults(*path, defaultSettingsText(game), error)) {
    // Another start of the game may have written it in the meantime.
    if (errno != EEXIST) result.messages.push_back(error);
    return result;
  }
  result.messages.push_back("wrote the default settings to " + *path);
  return result;
}

}  // namespace common
