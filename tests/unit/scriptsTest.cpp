// Tests of the script list.
#include <gtest/gtest.h>

#include <string>

#include "runtime/config.h"
#include "tests/unit/testSupport.h"
#include "toplevel/scripts.h"

namespace {

// The list holds the prelude and at most numModules - 1 scripts; the next one is refused
// with the limit in its message, and the list stays as it was.
TEST(ScriptList, TheScriptBeyondTheListsCapacityIsRefused) {
    ensureInstalled();
    dropScriptsFrom(1);
    for (int i = 1; i < model::numModules; i++) appendScriptName(("s" + std::to_string(i) + ".hs").c_str(), false);
    EXPECT_EQ(scriptCount, model::numModules);
    EXPECT_EQ(std::string(scriptList[model::numModules - 1]), "s" + std::to_string(model::numModules - 1) + ".hs");
    std::string shown = errorFrom([] { appendScriptName("one.hs", false); });
    EXPECT_NE(shown.find("Too many script files (maximum of " + std::to_string(model::numModules) + " allowed)"),
              std::string::npos) << shown;
    EXPECT_EQ(scriptCount, model::numModules);
    dropScriptsFrom(1);
}

}  // namespace
