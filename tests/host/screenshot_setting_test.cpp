// The settings file's `screenshots`: what Ctrl+Alt+S writes, the console's
// picture alone or that and the screen as the window shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/common/settings.h"
#include "host/launch/settings.h"

namespace {

using common::ScreenshotForms;

// Each case runs a settings text through the parser under the file name "f", which is the prefix
// its warnings carry, and then through the merge.
TEST(ScreenshotSetting, PictureOrBoth) {
  struct Case {
    std::string text;
    ScreenshotForms forms;
    std::string warning;
  };
  // The value matches without regard to case, a "#" ends it, and of two valid lines the later
  // wins. A line that is left out leaves the default, Picture. All the text before the "=" is the
  // name, so "screenshots x" is an unknown setting.
  const std::vector<Case> cases = {
      {"", ScreenshotForms::Picture, ""},
      {"screenshots = both\n", ScreenshotForms::PictureAndShown, ""},
      {"screenshots = Both # and 4:3\n", ScreenshotForms::PictureAndShown, ""},
      {"screenshots = both\nscreenshots = picture\n", ScreenshotForms::Picture, ""},
      {"screenshots = 4:3\n", ScreenshotForms::Picture,
       "f:1: screenshots wants picture or both, not '4:3'; the line is left out"},
      {"screenshots x = both\n", ScreenshotForms::Picture,
       "f:1: unknown setting 'screenshots x' (volume, mute, fullscreen, screenshots, map); the "
       "line is left "
       "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<std::string> warnings;
    const common::Settings s = common::parseSettings(c.text, "f", warnings);
    EXPECT_EQ(s.screenshots, c.forms);
    // The whole list is compared, so a warning on an accepted line fails too.
    EXPECT_EQ(warnings,
              c.warning.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.warning});
    // Merged with an empty first argument, the parsed form must come through unchanged.
    EXPECT_EQ(launch::mergeSettings({}, s).screenshots, c.forms);
  }
}

}  // namespace
